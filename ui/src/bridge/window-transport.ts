// The application window's transport: commands go to the core's WebKit script message handler,
// whose promise carries the answer; the core pushes events through `window.__quilmora.emit` and
// puts the stored texts in `window.__quilmoraStored` before any page script runs.

import { EventHub, type Bridge } from "./bridge";
import { CoreTexts } from "./core-texts";
import type { SaveState } from "./storage";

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
}

const host = () => globalThis as HostWindow;

function coreHandler(): CoreMessageHandler | undefined {
  return host().webkit?.messageHandlers?.core;
}

/** Whether the page runs in the application's window. */
export function inWindow(): boolean {
  return coreHandler() !== undefined;
}

export function createWindowBridge(): Bridge {
  const handler = coreHandler()!;
  const hub = new EventHub();
  host().__quilmora = { emit: (event, payload) => hub.emit(event, payload) };
  return {
    invoke: <T>(cmd: string, args: Record<string, unknown> = {}) =>
      handler.postMessage({ cmd, args }) as Promise<T>,
    listen: (event, handler) => hub.listen(event, handler),
  };
}

/**
 * The texts the core preloaded, written back through `bridge`. The save state is published so
 * that a test can wait for a write's acknowledgement instead of guessing how long it takes.
 */
export function createWindowTexts(bridge: Bridge): CoreTexts {
  const texts = new CoreTexts(bridge, host().__quilmoraStored ?? {});
  const hooks = host().__quilmora;
  if (hooks) hooks.saves = () => ({ ...texts.saveState(), saved: texts.savedTexts() });
  return texts;
}
