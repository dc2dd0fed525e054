// The page's one road to the core: commands answered by promises, events pushed to listeners.
// Which transport carries them (the window's script messages, or a fake core in a plain
// browser) is decided in app-bridge.ts; everything else sees only this seam.

export type EventHandler = (payload: unknown) => void;

export interface Bridge {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: EventHandler): () => void;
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

export type LogLevel = "trace" | "debug" | "info" | "warn" | "error";

/** The desktop facilities the page calls through the same bridge as the core commands. */
export interface CoreCommands {
  setAlwaysOnTop(value: boolean): Promise<void>;
  appVersion(): Promise<string>;
  log(level: LogLevel, message: string, location?: string): Promise<void>;
  openUrl(url: string): Promise<void>;
  restart(): Promise<void>;
  /** The main view's first frame is on screen: the window may stop covering for it. */
  mainViewShown(): Promise<void>;
  /** Whether the desktop shows through the page (its opacity below one). */
  setSeeThrough(value: boolean): Promise<void>;
  /** Whether the desktop's own dialogs over the page (the file chooser) should be dark. */
  setDarkPreference(value: boolean): Promise<void>;
}

export function coreCommands(bridge: Pick<Bridge, "invoke">): CoreCommands {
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
    mainViewShown: () => bridge.invoke("main_view_shown"),
    setSeeThrough: (value) => bridge.invoke("set_see_through", { value }),
    setDarkPreference: (value) => bridge.invoke("set_dark_preference", { value }),
  };
}
