// A served page's transport: one WebSocket to the core's "/bridge", carrying the same commands
// and events as the window's. Commands are numbered and their answers routed back by number;
// a lost connection fails what is on its way, refuses new calls, and is opened again after
// pauses that grow from half a second to ten. A connection refused before it opened may mean
// the desktop no longer knows this browser: the page then asks whether it is still paired.

import { EventHub, type Bridge, type EventHandler } from "./bridge";
import type { Wait } from "./core-texts";
import { hasOpenableScheme, notOpenableError } from "./link-policy";

/** The part of a browser WebSocket the transport uses. */
export interface SocketLike {
  onopen: (() => void) | null;
  onclose: (() => void) | null;
  onmessage: ((message: { data: unknown }) => void) | null;
  send(data: string): void;
}

/**
 * "connecting" until the first connection, "offline" while a lost one is opened again,
 * "unpaired" once the core refused this browser: then it stops trying.
 */
export type LinkState = "connecting" | "online" | "offline" | "unpaired";

/** The state of the road to the core, for the views that show it. */
export interface LinkStatus {
  readonly state: LinkState;
  onState(listener: () => void): () => void;
}

export interface SocketTransportOptions {
  open?: (url: string) => SocketLike;
  wait?: Wait;
  /** Whether the core still knows this browser; undefined when it could not be asked. */
  stillPaired?: () => Promise<boolean | undefined>;
  /** Opens an address in the browser itself. */
  openHere?: (url: string) => void;
}

export const firstPauseMs = 500;
export const longestPauseMs = 10_000;

/** The core replays these on every connection; a listener that comes later gets the latest. */
const replayedEvents = new Set(["sim-status", "sim-connection", "aircraft-state"]);

interface Waiting {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

const realWait: Wait = (ms, then) => void setTimeout(then, ms);

function openInBrowser(url: string): void {
  window.open(url, "_blank", "noopener");
}

function parsed(data: unknown): Record<string, unknown> | undefined {
  try {
    const message: unknown = typeof data === "string" ? JSON.parse(data) : undefined;
    return typeof message === "object" && message !== null && !Array.isArray(message)
      ? (message as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

export class SocketTransport implements Bridge, LinkStatus {
  #url: string;
  #open: (url: string) => SocketLike;
  #wait: Wait;
  #stillPaired: () => Promise<boolean | undefined>;
  #openHere: (url: string) => void;
  #state: LinkState = "connecting";
  #socket: SocketLike | undefined;
  #pauseMs = firstPauseMs;
  #nextId = 1;
  #waiting = new Map<number, Waiting>();
  #hub = new EventHub();
  #latest = new Map<string, unknown>();
  #stateListeners = new Set<() => void>();
  #reconnectListeners = new Set<() => void>();

  constructor(url: string, options: SocketTransportOptions = {}) {
    this.#url = url;
    // A WebSocket's handlers take an event, which the transport never reads.
    this.#open = options.open ?? ((address) => new WebSocket(address) as unknown as SocketLike);
    this.#wait = options.wait ?? realWait;
    this.#stillPaired = options.stillPaired ?? (() => Promise.resolve(undefined));
    this.#openHere = options.openHere ?? openInBrowser;
    this.#connect();
  }

  get state(): LinkState {
    return this.#state;
  }

  onState(listener: () => void): () => void {
    this.#stateListeners.add(listener);
    return () => this.#stateListeners.delete(listener);
  }

  /** Calls `listener` each time a lost connection is back. */
  onReconnect(listener: () => void): () => void {
    this.#reconnectListeners.add(listener);
    return () => this.#reconnectListeners.delete(listener);
  }

  /** Resolves at the first connection, or once the core refused this browser. */
  settled(): Promise<"online" | "unpaired"> {
    return new Promise((resolve) => {
      const check = () => {
        if (this.#state !== "online" && this.#state !== "unpaired") return;
        stop();
        resolve(this.#state);
      };
      const stop = this.onState(check);
      check();
    });
  }

  invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    if (cmd === "open_url") return this.#openUrl(args.url) as Promise<T>;
    const socket = this.#socket;
    if (this.#state !== "online" || !socket) {
      return Promise.reject(new Error(`${cmd}: the desktop cannot be reached`));
    }
    const id = this.#nextId++;
    return new Promise<T>((resolve, reject) => {
      this.#waiting.set(id, { resolve: (value) => resolve(value as T), reject });
      try {
        socket.send(JSON.stringify({ id, cmd, args }));
      } catch (error) {
        this.#waiting.delete(id);
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    });
  }

  listen(event: string, handler: EventHandler): () => void {
    const stop = this.#hub.listen(event, handler);
    if (this.#latest.has(event)) handler(this.#latest.get(event));
    return stop;
  }

  // An address opens on the device the pilot holds, not on the desktop.
  #openUrl(url: unknown): Promise<null> {
    if (!hasOpenableScheme(url)) {
      return Promise.reject(new Error(notOpenableError));
    }
    this.#openHere(url);
    return Promise.resolve(null);
  }

  #connect(): void {
    const socket = this.#open(this.#url);
    this.#socket = socket;
    let opened = false;
    socket.onopen = () => {
      opened = true;
      const again = this.#state === "offline";
      this.#pauseMs = firstPauseMs;
      this.#setState("online");
      if (again) for (const listener of [...this.#reconnectListeners]) listener();
    };
    socket.onmessage = (message) => this.#receive(message.data);
    socket.onclose = () => {
      if (this.#socket !== socket) return;
      this.#socket = undefined;
      this.#failWaiting();
      if (opened) {
        this.#setState("offline");
        this.#retryLater();
      } else {
        void this.#retryIfPaired();
      }
    };
  }

  async #retryIfPaired(): Promise<void> {
    const paired = await this.#stillPaired().catch(() => undefined);
    if (paired === false) this.#setState("unpaired");
    else this.#retryLater();
  }

  #retryLater(): void {
    const pause = this.#pauseMs;
    this.#pauseMs = Math.min(pause * 2, longestPauseMs);
    this.#wait(pause, () => this.#connect());
  }

  #receive(data: unknown): void {
    const message = parsed(data);
    if (!message) return;
    if (typeof message.id === "number") {
      const waiting = this.#waiting.get(message.id);
      this.#waiting.delete(message.id);
      if (message.ok === true) waiting?.resolve(message.value ?? null);
      else waiting?.reject(new Error(String(message.error ?? "refused")));
    } else if (typeof message.event === "string") {
      if (replayedEvents.has(message.event)) this.#latest.set(message.event, message.payload);
      this.#hub.emit(message.event, message.payload);
    }
  }

  #failWaiting(): void {
    const waiting = [...this.#waiting.values()];
    this.#waiting.clear();
    for (const call of waiting) call.reject(new Error("the connection to the desktop was lost"));
  }

  #setState(state: LinkState): void {
    if (this.#state === state) return;
    this.#state = state;
    for (const listener of [...this.#stateListeners]) listener();
  }
}
