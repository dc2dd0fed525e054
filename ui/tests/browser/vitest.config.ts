import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Browser tests: the pages are built once, then each test file drives Debian's Chromium.
export default defineConfig({
  root: fileURLToPath(new URL("../..", import.meta.url)),
  test: {
    environment: "node",
    include: ["tests/browser/**/*.test.ts"],
    globalSetup: ["tests/browser/build-pages.ts"],
    testTimeout: 60_000,
    hookTimeout: 180_000,
  },
});
