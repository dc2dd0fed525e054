// How a page served by the core to another device starts: "/session" tells a served page from a
// plain browser (where the fake core stands in), a pairing code in the address is spent first,
// then the page waits for its socket to the core and for the documents every screen shares.

import { CoreTexts, followDocumentChanges, sharedKeys } from "./core-texts";
import { RoutedTexts } from "./routed-texts";
import { SocketBridge, type SocketBridgeOptions } from "./socket-transport";
import { LocalTexts } from "./storage";

export interface ServedEnvironment {
  fetch(input: string, init?: RequestInit): Promise<Response>;
  location: Pick<Location, "hash" | "host" | "protocol" | "pathname" | "search">;
  /** Replaces the page's address without loading it. */
  replaceUrl(url: string): void;
  userAgent: string;
  storage: Storage;
  socket?: SocketBridgeOptions;
}

export type ServedStart =
  | { outcome: "not-served" }
  | { outcome: "unpaired" | "pairing-failed" | "too-many-attempts" }
  | { outcome: "connected"; bridge: SocketBridge; texts: RoutedTexts };

export const maxDeviceNameLength = 64;

function browserEnvironment(): ServedEnvironment {
  return {
    fetch: (input, init) => fetch(input, init),
    location: window.location,
    replaceUrl: (url) => history.replaceState(history.state, "", url),
    userAgent: navigator.userAgent,
    storage: localStorage,
  };
}

/** Whether the core pairs this browser; undefined when the page is not served by the core. */
export async function askSession(
  fetchFrom: ServedEnvironment["fetch"],
): Promise<boolean | undefined> {
  try {
    const response = await fetchFrom("/session", { cache: "no-store" });
    if (!response.ok) return undefined;
    const session: unknown = JSON.parse(await response.text());
    const paired = (session as { paired?: unknown } | null)?.paired;
    return typeof paired === "boolean" ? paired : undefined;
  } catch {
    return undefined;
  }
}

/** The code of a pairing address, "…/#pair=CODE". */
export function pairingCode(hash: string): string | undefined {
  const code = new URLSearchParams(hash.replace(/^#/, "")).get("pair");
  return code ? code : undefined;
}

const browsers: [RegExp, string][] = [
  [/Edg(e|A|iOS)?\//, "Edge"],
  [/OPR\/|Opera/, "Opera"],
  [/SamsungBrowser\//, "Samsung Internet"],
  [/Firefox\/|FxiOS\//, "Firefox"],
  [/Chrome\/|CriOS\//, "Chrome"],
  [/Safari\//, "Safari"],
];

const systems: [RegExp, string][] = [
  [/iPad/, "iPad"],
  [/iPhone|iPod/, "iPhone"],
  [/Android/, "Android"],
  [/CrOS/, "ChromeOS"],
  [/Windows/, "Windows"],
  [/Macintosh|Mac OS X/, "macOS"],
  [/Linux/, "Linux"],
];

/** A short name the desktop lists this device under, such as "Chrome on Android". */
export function deviceName(userAgent: string): string {
  const browser = browsers.find(([pattern]) => pattern.test(userAgent))?.[1] ?? "Browser";
  const system = systems.find(([pattern]) => pattern.test(userAgent))?.[1];
  return (system ? `${browser} on ${system}` : browser).slice(0, maxDeviceNameLength);
}

/** Spends a pairing code; the core answers with the device's cookie, which the page never sees. */
export async function pairDevice(
  fetchFrom: ServedEnvironment["fetch"],
  code: string,
  name: string,
): Promise<"paired" | "pairing-failed" | "too-many-attempts"> {
  try {
    const response = await fetchFrom("/pair", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ code, name }),
    });
    if (response.ok) return "paired";
    return response.status === 429 ? "too-many-attempts" : "pairing-failed";
  } catch {
    return "pairing-failed";
  }
}

function bridgeUrl(location: ServedEnvironment["location"]): string {
  return `${location.protocol === "https:" ? "wss:" : "ws:"}//${location.host}/bridge`;
}

function sharedTexts(answer: unknown): Record<string, string> {
  const documents = typeof answer === "object" && answer !== null ? answer : {};
  return Object.fromEntries(
    Object.entries(documents).filter(
      (entry): entry is [string, string] =>
        sharedKeys.has(entry[0]) && typeof entry[1] === "string",
    ),
  );
}

/**
 * The shared documents once the socket is open; a connection lost meanwhile is waited for
 * again. Undefined once the core no longer knows this browser.
 */
async function firstDocuments(bridge: SocketBridge): Promise<Record<string, string> | undefined> {
  for (;;) {
    try {
      return sharedTexts(await bridge.invoke("shared_documents"));
    } catch {
      // Still online: the core refused the command itself, and the page starts without them.
      if (bridge.state === "online") return {};
      if ((await bridge.settled()) === "unpaired") return undefined;
    }
  }
}

/** The save state, for the tests that drive the served page as the window's do. */
function publishSaves(shared: CoreTexts, texts: RoutedTexts): void {
  const page = globalThis as { __quilmora?: Record<string, unknown> };
  page.__quilmora = {
    ...page.__quilmora,
    saves: () => ({ ...texts.saveState(), saved: shared.savedTexts() }),
  };
}

export async function startServedPage(
  env: ServedEnvironment = browserEnvironment(),
): Promise<ServedStart> {
  let paired = await askSession(env.fetch);
  if (paired === undefined) return { outcome: "not-served" };
  const code = pairingCode(env.location.hash);
  if (code !== undefined) {
    // A code is spent once: a reload must not send it again.
    env.replaceUrl(env.location.pathname + env.location.search);
    if (!paired) {
      const pairing = await pairDevice(env.fetch, code, deviceName(env.userAgent));
      if (pairing !== "paired") return { outcome: pairing };
      paired = true;
    }
  }
  if (!paired) return { outcome: "unpaired" };

  const bridge = new SocketBridge(bridgeUrl(env.location), {
    stillPaired: () => askSession(env.fetch),
    ...env.socket,
  });
  if ((await bridge.settled()) === "unpaired") return { outcome: "unpaired" };
  const documents = await firstDocuments(bridge);
  if (documents === undefined) return { outcome: "unpaired" };

  const shared = new CoreTexts(bridge, documents, env.socket?.wait);
  followDocumentChanges(bridge, shared);
  bridge.onReconnect(() => {
    bridge.invoke("shared_documents").then(
      (answer) => shared.resync(sharedTexts(answer)),
      () => {},
    );
  });
  const texts = new RoutedTexts(shared, new LocalTexts(env.storage));
  publishSaves(shared, texts);
  return { outcome: "connected", bridge, texts };
}
