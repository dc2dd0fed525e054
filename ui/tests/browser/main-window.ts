// Drives the main-view test page: stored documents, restarts, the recorded core and cues.

import type { Page } from "playwright-core";
import { openPage, type OpenPage } from "./chromium";
import type { MainHarness } from "./pages/main-page";

export interface MainWindow {
  page: Page;
  /** Uncaught page errors so far; a test ends by expecting none. */
  errors: string[];
  close(): Promise<void>;
  /** Reloads the page: the stores start again from what is stored. */
  restart(): Promise<void>;
  /** Replaces the stored documents (a value of null removes the key), then restarts. */
  startWith(stored: Record<string, unknown>): Promise<void>;
  stored(key: string): Promise<unknown>;
  coreLog(): Promise<string[]>;
  /** The cues played since the last call. */
  takeCues(): Promise<string[]>;
  emit(event: string, payload: unknown): Promise<void>;
}

type HarnessWindow = Window & { harness: MainHarness; ready?: boolean };

export async function openMainWindow(
  pagesDir: string,
  viewport = { width: 1280, height: 800 },
  touch = false,
): Promise<MainWindow> {
  const opened: OpenPage = await openPage(pagesDir, "main", { viewport, touch });
  const { page } = opened;
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));

  const restart = async () => {
    await page.reload();
    await page.waitForFunction(() => (window as unknown as HarnessWindow).ready === true);
  };

  return {
    page,
    errors,
    close: () => opened.close(),
    restart,
    async startWith(stored) {
      await page.evaluate((documents) => {
        localStorage.clear();
        for (const [key, value] of Object.entries(documents)) {
          if (value !== null) localStorage.setItem(key, JSON.stringify(value));
        }
      }, stored);
      await restart();
    },
    stored: (key) => page.evaluate((name) => JSON.parse(localStorage.getItem(name) ?? "null"), key),
    coreLog: () => page.evaluate(() => [...(window as unknown as HarnessWindow).harness.coreLog]),
    takeCues: () =>
      page.evaluate(() => (window as unknown as HarnessWindow).harness.cues.splice(0)),
    emit: (event, payload) =>
      page.evaluate(
        ([name, body]) => (window as unknown as HarnessWindow).harness.emit(name as string, body),
        [event, payload] as const,
      ),
  };
}
