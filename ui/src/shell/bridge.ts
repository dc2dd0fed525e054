// The UI's one road to the native core. In the application window the core answers through a
// WebKit script message handler and pushes events through `window.__quilmora.emit`; in a plain
// browser (development, browser tests) a fake core stands in, so nothing else needs to know.

export type EventHandler = (payload: unknown) => void;

export interface Bridge {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: EventHandler): () => void;
}

interface CoreMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface NativeWindow {
  webkit?: { messageHandlers?: { core?: CoreMessageHandler } };
  __quilmora?: EventHub;
}

/** Listener lists for core events; an event with no listener is dropped, never replayed. */
export class EventHub {
  #listeners = new Map<string, Set<EventHandler>>();

  listen(event: string, handler: EventHandler): () => void {
    let set = this.#listeners.get(event);
    if (!set) this.#listeners.set(event, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }

  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.#listeners.get(event) ?? [])]) handler(payload);
  }
}

function nativeHandler(): CoreMessageHandler | undefined {
  return (globalThis as NativeWindow).webkit?.messageHandlers?.core;
}

export function isNative(): boolean {
  return nativeHandler() !== undefined;
}

export function createNativeBridge(handler: CoreMessageHandler): Bridge {
  const hub = new EventHub();
  (globalThis as NativeWindow).__quilmora = hub;
  return {
    invoke: <T>(cmd: string, args: Record<string, unknown> = {}) =>
      handler.postMessage({ cmd, args }) as Promise<T>,
    listen: (event, handler) => hub.listen(event, handler),
  };
}

export type LogLevel = "trace" | "debug" | "info" | "warn" | "error";

/** The desktop facilities the page calls through the same bridge as the core commands. */
export interface ShellFacilities {
  setAlwaysOnTop(value: boolean): Promise<void>;
  appVersion(): Promise<string>;
  log(level: LogLevel, message: string, location?: string): Promise<void>;
  openUrl(url: string): Promise<void>;
  restart(): Promise<void>;
}

export function shellFacilities(bridge: Bridge): ShellFacilities {
  return {
    setAlwaysOnTop: (value) => bridge.invoke("set_always_on_top", { value }),
    appVersion: () => bridge.invoke<string>("app_version"),
    log: (level, message, location) =>
      bridge.invoke(
        "log",
        location === undefined ? { level, message } : { level, message, location },
      ),
    openUrl: (url) => bridge.invoke("open_url", { url }),
    restart: () => bridge.invoke("restart"),
  };
}
