// The application window's transport: commands go to the core's WebKit script message handler,
// whose promise carries the answer; the core pushes events through `window.__quilmora.emit` and
// puts the stored texts in `window.__quilmoraStored` before any page script runs, beside
// `window.__quilmoraSetAside`, the documents it could not read and kept aside as copies.

import { EventHub, type Bridge } from "./bridge";
import { CoreTexts, followDocumentChanges } from "./core-texts";
import type { AsideCopy, SaveState } from "./storage";

interface CoreMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

/** What the page offers the core (events) and the tests of the real binary (its save state). */
interface PageHooks {
  emit(event: string, payload: unknown): void;
  saves?: () => SaveState & { saved: Record<string, string> };
}

interface HostWindow {
  webkit?: { messageHandlers?: { core?: CoreMessageHandler } };
  __quilmora?: PageHooks;
  __quilmoraStored?: Record<string, string>;
  __quilmoraSetAside?: unknown;
}

const host = () => globalThis as HostWindow;

function coreHandler(): CoreMessageHandler | undefined {
  return host().webkit?.messageHandlers?.core;
}

/** Whether the page runs in the application's window. */
export function inWindow(): boolean {
  return coreHandler() !== undefined;
}

/** The deepest nesting a message may have, the message itself being level 1; the core refuses deeper. */
export const maxMessageDepth = 128;

/**
 * Why `value` cannot travel as JSON to the core, or undefined when it can. WebKit drops a message
 * it cannot clone without answering, so the page must refuse it first. Recursion is safe here:
 * it never goes deeper than `maxMessageDepth`.
 */
function unsendable(value: unknown, depth: number, path: Set<object>): string | undefined {
  switch (typeof value) {
    case "string":
    case "number":
    case "boolean":
    case "undefined":
      return undefined;
    case "object":
      break;
    default:
      return `a ${typeof value} cannot be sent`;
  }
  if (value === null) return undefined;
  if (depth > maxMessageDepth) return `nested deeper than ${maxMessageDepth} levels`;
  if (path.has(value)) return "a value that contains itself cannot be sent";
  const prototype = Object.getPrototypeOf(value);
  const isList = Array.isArray(value);
  if (!isList && prototype !== Object.prototype && prototype !== null) {
    return "only plain objects and arrays can be sent";
  }
  path.add(value);
  for (const member of Object.values(value)) {
    const reason = unsendable(member, depth + 1, path);
    if (reason) return reason;
  }
  path.delete(value);
  return undefined;
}

/**
 * A copy made of plain objects only. A store's reactive state is a Proxy, which WebKit cannot
 * clone: it drops such a message without answering, and no check in the page can tell a Proxy
 * from its target. The copy drops undefined members, as the core's JSON would.
 */
const plainCopy = (message: { cmd: string; args: Record<string, unknown> }) =>
  JSON.parse(JSON.stringify(message)) as unknown;

const asError = (error: unknown) => (error instanceof Error ? error : new Error(String(error)));

export function createWindowBridge(): Bridge {
  const handler = coreHandler()!;
  const hub = new EventHub();
  host().__quilmora = { emit: (event, payload) => hub.emit(event, payload) };
  return {
    invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
      const message = { cmd, args };
      const reason = unsendable(message, 1, new Set());
      if (reason) return Promise.reject(new Error(`${cmd}: ${reason}`));
      try {
        return Promise.resolve(handler.postMessage(plainCopy(message))) as Promise<T>;
      } catch (error) {
        return Promise.reject(asError(error));
      }
    },
    listen: (event, handler) => hub.listen(event, handler),
  };
}

/** The copies the core made at start; an entry without a key and a path says nothing and is left. */
export function copiesAtStart(listed: unknown): AsideCopy[] {
  if (!Array.isArray(listed)) return [];
  return listed.flatMap((entry: { key?: unknown; copy?: unknown } | null) =>
    typeof entry?.key === "string" && typeof entry.copy === "string"
      ? [{ key: entry.key, copy: entry.copy }]
      : [],
  );
}

/**
 * The texts the core preloaded, written back through `bridge`, the shared ones kept in step
 * with the other screens. The save state is published so that a test can wait for a write's
 * acknowledgement instead of guessing how long it takes.
 */
export function createWindowTexts(bridge: Bridge): CoreTexts {
  const stored = host().__quilmoraStored ?? {};
  const texts = new CoreTexts(bridge, stored, undefined, copiesAtStart(host().__quilmoraSetAside));
  followDocumentChanges(bridge, texts);
  const hooks = host().__quilmora;
  if (hooks) hooks.saves = () => ({ ...texts.saveState(), saved: texts.savedTexts() });
  return texts;
}
