import { fileURLToPath } from "node:url";
import { defineConfig, runnerImport, type Plugin } from "vite";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { defaultTheme, themeNames, themeTokens } from "./src/theme/tokens.ts";

/**
 * The built-in library's JSON, checked as the build reads it: the build stops at a library the
 * profile reader would not read back as written (the unit tests check the library they load).
 */
function checkedLibrary(): Plugin {
  const library = fileURLToPath(new URL("./src/engine/library.json", import.meta.url));
  const checker = fileURLToPath(new URL("./src/engine/library-check.ts", import.meta.url));
  return {
    name: "checked-library",
    apply: "build",
    // Before Vite's own JSON plugin turns the text into a module.
    enforce: "pre",
    async transform(text, id) {
      if (id !== library) return;
      let value: unknown;
      try {
        value = JSON.parse(text);
      } catch (error) {
        this.error(String(error));
      }
      // Loaded the way the interface's modules are, not bundled into this configuration.
      const { module } = await runnerImport<typeof import("./src/engine/library-check.ts")>(
        checker,
        { configFile: false, logLevel: "error" },
      );
      const problems = module.libraryProblems(value);
      if (problems.length) this.error(`not the built-in library:\n  ${problems.join("\n  ")}`);
    },
  };
}

/**
 * Each theme's background beside the page, so the window can cover itself in the saved theme's
 * colour until the page's first frame is on screen.
 */
function themeBackgrounds(): Plugin {
  const backgrounds = Object.fromEntries(themeNames.map((name) => [name, themeTokens[name].bg]));
  return {
    name: "theme-backgrounds",
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: "theme-backgrounds.json",
        source: JSON.stringify({ default: defaultTheme, backgrounds }),
      });
    },
  };
}

export default defineConfig({
  plugins: [svelte(), themeBackgrounds(), checkedLibrary()],
  base: "./",
  build: {
    outDir: "dist",
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        // The one stylesheet is named like the bundle: "index-" and its content hash.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith(".css"))
            ? "assets/index-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.ts"],
    setupFiles: ["tests/unit/fail-on-errors.ts"],
  },
  resolve: process.env.VITEST ? { conditions: ["browser"] } : undefined,
});
