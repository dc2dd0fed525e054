import { defineConfig, type Plugin } from "vite";
import { svelte } from "@sveltejs/vite-plugin-svelte";
import { defaultTheme, themeNames, themeTokens } from "./src/theme/tokens.ts";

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
  plugins: [svelte(), themeBackgrounds()],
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
