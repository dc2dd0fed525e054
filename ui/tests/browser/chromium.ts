import { mkdtemp, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, normalize } from "node:path";
import { chromium, type BrowserContext, type Page } from "playwright-core";

const origin = "http://quilmora.test";

const chromiumArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export interface OpenPage {
  page: Page;
  close(): Promise<void>;
}

export interface PageOptions {
  /** The window's inner size; Playwright's default otherwise. */
  viewport?: { width: number; height: number };
  /** A phone or tablet: touch input, a coarse pointer and a mobile viewport. */
  touch?: boolean;
  /** Answers the page's other requests (the core's own addresses) before it loads. */
  prepare?: (context: BrowserContext) => Promise<void>;
  /** The address after the page's, such as "#pair=CODE". */
  hash?: string;
  /** Whether to wait for the test page's `window.ready`; a real entry page sets none. */
  waitReady?: boolean;
}

/** Debian's Chromium with a fresh profile, answering every request from the built pages. */
export async function openPage(
  pagesDir: string,
  name: string,
  options: PageOptions = {},
): Promise<OpenPage> {
  const profile = await mkdtemp(join(tmpdir(), "quilmora-chromium-"));
  let context: BrowserContext | undefined;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: "/usr/bin/chromium",
      headless: true,
      args: chromiumArgs,
      viewport: options.viewport,
      hasTouch: options.touch,
      isMobile: options.touch,
    });
    await context.route("**/*", async (route) => {
      const url = new URL(route.request().url());
      const file = normalize(join(pagesDir, decodeURIComponent(url.pathname)));
      const found = url.origin === origin && file.startsWith(pagesDir) && (await isFile(file));
      await (found ? route.fulfill({ path: file }) : route.fulfill({ status: 404 }));
    });
    await options.prepare?.(context);
    const page = context.pages()[0] ?? (await context.newPage());
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(`${origin}/tests/browser/pages/${name}.html${options.hash ?? ""}`);
    if (options.waitReady !== false) {
      await page.waitForFunction(() => (window as { ready?: boolean }).ready === true);
    }
    if (errors.length) throw new Error(`page ${name} failed: ${errors.join("; ")}`);
    const opened = context;
    return {
      page,
      close: async () => {
        await opened.close();
        await rm(profile, { recursive: true, force: true });
      },
    };
  } catch (error) {
    await context?.close();
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
}

async function isFile(path: string): Promise<boolean> {
  return (await stat(path).catch(() => undefined))?.isFile() ?? false;
}
