// How a page served by the core starts: "/session" tells a served page from a plain browser
// (where the fake core stands in), a pairing code in the address is spent first, then the page
// waits for its socket to the core and for its documents. A device's page is a second screen and
// takes the documents every screen shares; the window the core opened itself (on Windows, a
// browser's app window) pairs with a code of its own as the main screen and takes them all.

import { browserTraits, deviceName, type BrowserTraits } from "./device-name";
import { CoreTexts, followDocumentChanges, sharedKeys } from "./core-texts";
import { RoutedTexts } from "./routed-texts";
import type { ScreenRole } from "./screen-role";
import { SocketTransport, type SocketTransportOptions } from "./socket-transport";
import { LocalTexts, type ReportingTexts } from "./storage";
import { copiesAtStart } from "./window-transport";

export interface ServedEnvironment {
  fetch(input: string, init?: RequestInit): Promise<Response>;
  location: Pick<Location, "hash" | "host" | "protocol" | "pathname" | "search">;
  /** Replaces the page's address without loading it. */
  replaceUrl(url: string): void;
  /** What the device is named after when it pairs. */
  traits(): Promise<BrowserTraits>;
  storage: Storage;
  socket?: SocketTransportOptions;
}

export type ServedStart =
  | { outcome: "not-served" }
  | { outcome: "unpaired" | "pairing-failed" | "too-many-attempts" }
  | { outcome: "connected"; role: ScreenRole; bridge: SocketTransport; texts: ReportingTexts };

function browserEnvironment(): ServedEnvironment {
  return {
    fetch: (input, init) => fetch(input, init),
    location: window.location,
    replaceUrl: (url) => history.replaceState(history.state, "", url),
    traits: () => browserTraits(navigator),
    storage: localStorage,
  };
}

export interface Session {
  paired: boolean;
  /** What the core pairs this browser as; "second" unless it says "main". */
  role: ScreenRole;
}

const roleIn = (answer: unknown): ScreenRole =>
  (answer as { role?: unknown } | null)?.role === "main" ? "main" : "second";

/** Whether and as what the core pairs this browser; undefined when the core does not serve it. */
export async function askSession(
  fetchFrom: ServedEnvironment["fetch"],
): Promise<Session | undefined> {
  try {
    const response = await fetchFrom("/session", { cache: "no-store" });
    if (!response.ok) return undefined;
    const session: unknown = JSON.parse(await response.text());
    const paired = (session as { paired?: unknown } | null)?.paired;
    return typeof paired === "boolean" ? { paired, role: roleIn(session) } : undefined;
  } catch {
    return undefined;
  }
}

export interface PairingCode {
  code: string;
  /** The core's own window's code, "…/#window=CODE", rather than a device's, "…/#pair=CODE". */
  forWindow: boolean;
}

/** The code of a pairing address. */
export function pairingCode(hash: string): PairingCode | undefined {
  const fields = new URLSearchParams(hash.replace(/^#/, ""));
  const windowCode = fields.get("window");
  if (windowCode) return { code: windowCode, forWindow: true };
  const code = fields.get("pair");
  return code ? { code, forWindow: false } : undefined;
}

export type Pairing = { paired: ScreenRole } | { refused: "pairing-failed" | "too-many-attempts" };

/**
 * Spends a pairing code; the core answers with the role it paired this browser as, and with the
 * device's cookie, which the page never sees.
 */
export async function pairDevice(
  fetchFrom: ServedEnvironment["fetch"],
  code: string,
  name: string,
): Promise<Pairing> {
  try {
    const response = await fetchFrom("/pair", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ code, name }),
    });
    if (!response.ok) {
      return { refused: response.status === 429 ? "too-many-attempts" : "pairing-failed" };
    }
    const answer: unknown = JSON.parse(await response.text());
    return { paired: roleIn((answer as { device?: unknown } | null)?.device) };
  } catch {
    return { refused: "pairing-failed" };
  }
}

function bridgeUrl(location: ServedEnvironment["location"]): string {
  return `${location.protocol === "https:" ? "wss:" : "ws:"}//${location.host}/bridge`;
}

/** The texts among `documents` whose keys `wanted` accepts. */
function textsIn(documents: unknown, wanted: (key: string) => boolean): Record<string, string> {
  const entries = typeof documents === "object" && documents !== null ? documents : {};
  return Object.fromEntries(
    Object.entries(entries).filter(
      (entry): entry is [string, string] => wanted(entry[0]) && typeof entry[1] === "string",
    ),
  );
}

const sharedTexts = (answer: unknown) => textsIn(answer, (key) => sharedKeys.has(key));

/** What a main window starts from: every stored document, and the copies the core made. */
interface WindowDocuments {
  texts: Record<string, string>;
  setAside: unknown;
}

function windowDocuments(answer: unknown): WindowDocuments {
  const { documents, setAside } = (answer ?? {}) as { documents?: unknown; setAside?: unknown };
  return { texts: textsIn(documents, () => true), setAside };
}

/**
 * The answer of `command` once the socket is open; a connection lost meanwhile is waited for
 * again. Undefined once the core no longer knows this browser.
 */
async function firstDocuments<T>(
  bridge: SocketTransport,
  command: string,
  read: (answer: unknown) => T,
  refused: T,
): Promise<T | undefined> {
  for (;;) {
    try {
      return read(await bridge.invoke(command));
    } catch {
      // Still online: the core refused the command itself, and the page starts without them.
      if (bridge.state === "online") return refused;
      if ((await bridge.settled()) === "unpaired") return undefined;
    }
  }
}

/** The save state, for the tests that drive the served page as the window's do. */
function publishSaves(shared: CoreTexts, texts: ReportingTexts): void {
  const page = globalThis as { __quilmora?: Record<string, unknown> };
  page.__quilmora = {
    ...page.__quilmora,
    saves: () => ({ ...texts.saveState(), saved: shared.savedTexts() }),
  };
}

export async function startServedPage(
  env: ServedEnvironment = browserEnvironment(),
): Promise<ServedStart> {
  let session = await askSession(env.fetch);
  if (session === undefined) return { outcome: "not-served" };
  const pairing = pairingCode(env.location.hash);
  if (pairing !== undefined) {
    // A code is spent once: a reload must not send it again.
    env.replaceUrl(env.location.pathname + env.location.search);
    // The window's code is spent even by a browser paired before: it makes it the main screen.
    if (!session.paired || pairing.forWindow) {
      const paired = await pairDevice(env.fetch, pairing.code, deviceName(await env.traits()));
      if ("refused" in paired) return { outcome: paired.refused };
      session = { paired: true, role: paired.paired };
    }
  }
  if (!session.paired) return { outcome: "unpaired" };

  const bridge = new SocketTransport(bridgeUrl(env.location), {
    stillPaired: async () => (await askSession(env.fetch))?.paired,
    ...env.socket,
  });
  if ((await bridge.settled()) === "unpaired") return { outcome: "unpaired" };
  const role = session.role;
  const texts =
    role === "main" ? await mainWindowTexts(bridge, env) : await secondScreenTexts(bridge, env);
  if (texts === undefined) return { outcome: "unpaired" };
  return { outcome: "connected", role, bridge, texts };
}

/** A second screen's texts: the shared ones through the core, its own in the browser. */
async function secondScreenTexts(
  bridge: SocketTransport,
  env: ServedEnvironment,
): Promise<ReportingTexts | undefined> {
  const documents = await firstDocuments(bridge, "shared_documents", sharedTexts, {});
  if (documents === undefined) return undefined;
  const shared = new CoreTexts(bridge, documents, env.socket?.wait);
  followShared(bridge, shared, "shared_documents", sharedTexts);
  const texts = new RoutedTexts(shared, new LocalTexts(env.storage));
  publishSaves(shared, texts);
  return texts;
}

/** The main window's texts: every document through the core, as in the desktop's own window. */
async function mainWindowTexts(
  bridge: SocketTransport,
  env: ServedEnvironment,
): Promise<ReportingTexts | undefined> {
  const read = (answer: unknown) => windowDocuments(answer);
  const documents = await firstDocuments(bridge, "stored_documents", read, {
    texts: {},
    setAside: [],
  });
  if (documents === undefined) return undefined;
  const texts = new CoreTexts(
    bridge,
    documents.texts,
    env.socket?.wait,
    copiesAtStart(documents.setAside),
  );
  followShared(bridge, texts, "stored_documents", (answer) =>
    sharedTexts(windowDocuments(answer).texts),
  );
  publishSaves(texts, texts);
  return texts;
}

/** Keeps the shared document in step with the other screens, after a lost connection too. */
function followShared(
  bridge: SocketTransport,
  texts: CoreTexts,
  command: string,
  read: (answer: unknown) => Record<string, string>,
): void {
  followDocumentChanges(bridge, texts);
  bridge.onReconnect(() => {
    bridge.invoke(command).then(
      (answer) => texts.resync(read(answer)),
      () => {},
    );
  });
}
