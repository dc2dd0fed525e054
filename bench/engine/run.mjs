// Builds bench/engine/scale.ts with the interface's own Vite and Svelte plugin (client code, as
// in the page) into a temporary folder, then runs it in this Node.
//
//   node bench/engine/run.mjs

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const ui = resolve(here, "../../ui");
const fromUi = (path) => import(pathToFileURL(join(ui, "node_modules", path)).href);
const { build } = await fromUi("vite/dist/node/index.js");
const { svelte } = await fromUi("@sveltejs/vite-plugin-svelte/src/index.js");

const out = mkdtempSync(join(tmpdir(), "quilmora-engine-bench-"));
try {
  await build({
    root: ui,
    configFile: false,
    logLevel: "error",
    plugins: [svelte()],
    resolve: {
      conditions: ["browser"],
      // The archive library's browser build compresses in Web Workers, which Node lacks.
      alias: { fflate: join(ui, "node_modules/fflate/esm/index.mjs") },
    },
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: false,
      target: "node20",
      lib: { entry: join(here, "scale.ts"), formats: ["es"], fileName: () => "scale.mjs" },
      rollupOptions: { external: [/^node:/, "module", "worker_threads"] },
    },
  });
  await import(pathToFileURL(join(out, "scale.mjs")).href);
} finally {
  rmSync(out, { recursive: true, force: true });
}
