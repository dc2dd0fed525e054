// The road and the stored texts the running interface uses: the core's inside the application,
// otherwise a fake core that plays the mock link (so `npm run dev` shows live-looking data in any
// browser) and localStorage. Both are made on first use, never on import.

import type { Bridge } from "./bridge";
import { FakeCore } from "./fake-core";
import { playMockLink } from "./mock-link";
import { documentStorage, LocalTexts, type DocumentStorage, type ReportingTexts } from "./storage";
import { createWindowBridge, createWindowTexts, inWindow } from "./window-transport";

let bridge: Bridge | undefined;
let texts: ReportingTexts | undefined;
let documents: DocumentStorage | undefined;

function createAppBridge(): Bridge {
  if (inWindow()) return createWindowBridge();
  const fake = new FakeCore();
  // Like the application, which starts the simulator worker once the entry page has loaded.
  if (document.readyState === "complete") playMockLink(fake);
  else window.addEventListener("load", () => playMockLink(fake), { once: true });
  return fake;
}

export function appBridge(): Bridge {
  return (bridge ??= createAppBridge());
}

export function appStoredTexts(): ReportingTexts {
  return (texts ??= inWindow() ? createWindowTexts(appBridge()) : new LocalTexts(localStorage));
}

/** The documents of the application's stores. */
export function appStorage(): DocumentStorage {
  return (documents ??= documentStorage(appStoredTexts()));
}
