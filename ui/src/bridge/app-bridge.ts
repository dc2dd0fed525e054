// The road and the stored texts the running interface uses: the core's inside the application
// window; the core's socket in a page the core serves (to another device, or as its own window
// where there is no web view: on Windows); otherwise a fake core that plays the mock link (so
// `npm run dev` shows live-looking data in any browser) and localStorage. A served page is found
// out by `startAppBridge`, which the start-up awaits before any store exists; the rest is made on
// first use, never on import.

import type { Bridge } from "./bridge";
import { FakeCore } from "./fake-core";
import { playMockLink } from "./mock-link";
import type { ScreenRole } from "./screen-role";
import { startServedPage } from "./served-page";
import type { LinkStatus } from "./socket-transport";
import { documentStorage, LocalTexts, type DocumentStorage, type ReportingTexts } from "./storage";
import { createWindowBridge, createWindowTexts, inWindow } from "./window-transport";

export type { ScreenRole } from "./screen-role";

/**
 * Who fades the main window: the page itself, over the desktop's transparent web view, or the
 * core, which fades the browser window it opened (a browser paints no page transparent).
 */
export type WindowFade = "page" | "core";

/** What the page shows before the interface: the interface itself, or why it cannot start. */
export type AppStart = "ready" | "unpaired" | "pairing-failed" | "too-many-attempts";

let bridge: Bridge | undefined;
let texts: ReportingTexts | undefined;
let documents: DocumentStorage | undefined;
let role: ScreenRole = "main";
let fade: WindowFade = "page";
let linkStatus: LinkStatus | undefined;

function createAppBridge(): Bridge {
  if (inWindow()) return createWindowBridge();
  const fake = new FakeCore();
  // Like the application, which starts the simulator worker once the entry page has loaded. A
  // page that waited for "/session" may be loaded already: the link then starts a task later,
  // once the start-up has subscribed.
  if (document.readyState === "complete") setTimeout(() => playMockLink(fake));
  else window.addEventListener("load", () => playMockLink(fake), { once: true });
  return fake;
}

/** Finds out where the page runs and, when the core serves it, connects to the core. */
export async function startAppBridge(): Promise<AppStart> {
  if (inWindow()) return "ready";
  const served = await startServedPage();
  if (served.outcome === "not-served") return "ready";
  if (served.outcome !== "connected") return served.outcome;
  [bridge, texts, linkStatus, role] = [served.bridge, served.texts, served.bridge, served.role];
  // A served main screen is a browser window the core opened.
  fade = "core";
  return "ready";
}

export function appScreen(): ScreenRole {
  return role;
}

export function appWindowFade(): WindowFade {
  return fade;
}

/** The served page's connection to the core; the window's and the fake's never drop. */
export function appLinkStatus(): LinkStatus | undefined {
  return linkStatus;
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
