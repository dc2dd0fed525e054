import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { build } from "vite";
import type { TestProject } from "vitest/node";

const uiRoot = fileURLToPath(new URL("../..", import.meta.url));

export const pageNames = ["audio", "theme", "editor", "main", "update", "served"] as const;

declare module "vitest" {
  export interface ProvidedContext {
    pagesDir: string;
  }
}

/** Builds the test pages with the application's own modules into a fresh folder. */
export default async function setup(project: TestProject) {
  const outDir = await mkdtemp(join(tmpdir(), "quilmora-pages-"));
  await build({
    configFile: false,
    root: uiRoot,
    base: "/",
    logLevel: "warn",
    plugins: [svelte()],
    build: {
      outDir,
      emptyOutDir: true,
      assetsInlineLimit: 0,
      rollupOptions: {
        input: Object.fromEntries(
          pageNames.map((name) => [name, join(uiRoot, `tests/browser/pages/${name}.html`)]),
        ),
      },
    },
  });
  project.provide("pagesDir", outDir);
  return () => rm(outDir, { recursive: true, force: true });
}
