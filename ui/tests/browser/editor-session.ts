import { inject } from "vitest";
import type { Page } from "playwright-core";
import { openPage, type OpenPage } from "./chromium";

export interface ClipboardRecord {
  /** Texts written, in order. */
  texts: string[];
  /** While true, writes are refused as a denied permission would. */
  refuse: boolean;
}

declare global {
  interface Window {
    clipboardRecord: ClipboardRecord;
  }
}

/**
 * The editor page in a fresh Chromium profile. The test origin is not a secure one, where
 * Chromium offers no clipboard, so a recording clipboard stands in.
 */
export async function openEditorPage(): Promise<OpenPage> {
  const opened = await openPage(inject("pagesDir"), "editor");
  await opened.page.context().addInitScript(() => {
    const record: ClipboardRecord = { texts: [], refuse: false };
    window.clipboardRecord = record;
    const writeText = async (text: string) => {
      if (record.refuse) throw new DOMException("Write permission denied.", "NotAllowedError");
      record.texts.push(text);
    };
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  });
  return opened;
}

/** Starts the page over with nothing stored, as on a first start. */
export async function startAfresh(page: Page): Promise<void> {
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => (window as { ready?: boolean }).ready === true);
}

/** Polls with room for a loaded machine: several Chromiums share two cores in a full run. */
export const patiently = { timeout: 15_000, interval: 50 };
