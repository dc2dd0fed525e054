// The desktop's side of the second screen: whether the core serves the interface to paired
// devices, on which port, the pairing code on show and the devices paired so far. The window
// starts serving at start-up when the pilot left it on.

import type { Bridge } from "../bridge/bridge";
import type { Wait } from "../bridge/core-texts";
import { isRecord } from "../engine/profile";
import { isServablePort } from "./settings-store.svelte";

export interface PairedDevice {
  id: string;
  name: string;
  /** Milliseconds since the epoch. */
  pairedAt: number;
  lastSeen: number;
}

export interface PairingCode {
  /** The address a device opens to pair, "http://HOST:PORT/#pair=CODE". */
  url: string;
  /** Milliseconds since the epoch. */
  expiresAt: number;
  /** Six digits to type on a device without a camera; null once expired or retired. */
  shortCode: string | null;
  shortCodeExpiresAt: number;
}

/** The two stored settings the store keeps. */
export interface SecondScreenSettings {
  secondScreen: boolean;
  secondScreenPort: number;
}

export interface SecondScreenOptions {
  now?: () => number;
  wait?: Wait;
}

const realWait: Wait = (ms, then) => void setTimeout(then, ms);
const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function devicesIn(payload: unknown): PairedDevice[] {
  if (!Array.isArray(payload)) return [];
  return payload.flatMap((entry: unknown) =>
    isRecord(entry) && typeof entry.id === "string" && typeof entry.name === "string"
      ? [
          {
            id: entry.id,
            name: entry.name,
            pairedAt: typeof entry.pairedAt === "number" ? entry.pairedAt : 0,
            lastSeen: typeof entry.lastSeen === "number" ? entry.lastSeen : 0,
          },
        ]
      : [],
  );
}

const textOr = (value: unknown, fallback: string | null) =>
  typeof value === "string" ? value : fallback;

const secondsIn = (answer: Record<string, unknown>, key: string) =>
  typeof answer[key] === "number" ? answer[key] : 0;

function pairingIn(answer: unknown, now: number): PairingCode | null {
  if (!isRecord(answer)) return null;
  const url = textOr(answer.url, null);
  const seconds = secondsIn(answer, "expiresIn");
  if (url === null || seconds <= 0) return null;
  const shortCode = textOr(answer.shortCode, null);
  const shortSeconds = secondsIn(answer, "shortCodeExpiresIn");
  return {
    url,
    expiresAt: now + seconds * 1000,
    shortCode:
      shortCode !== null && /^\d{6}$/.test(shortCode) && shortSeconds > 0 ? shortCode : null,
    shortCodeExpiresAt: now + shortSeconds * 1000,
  };
}

export class SecondScreenStore {
  #bridge: Pick<Bridge, "invoke" | "listen">;
  #settings: SecondScreenSettings;
  #now: () => number;
  #wait: Wait;
  #serving = $state(false);
  #url = $state<string | null>(null);
  #port = $state<number | null>(null);
  /** The core's reason for the last refusal, "" when the last command succeeded. */
  #error = $state("");
  #pairing = $state.raw<PairingCode | null>(null);
  /** Counts the codes asked for, so a late timer cannot clear a newer code. */
  #offers = 0;
  #devices = $state.raw<PairedDevice[]>([]);

  constructor(
    bridge: Pick<Bridge, "invoke" | "listen">,
    settings: SecondScreenSettings,
    { now = Date.now, wait = realWait }: SecondScreenOptions = {},
  ) {
    this.#bridge = bridge;
    this.#settings = settings;
    this.#now = now;
    this.#wait = wait;
  }

  get enabled(): boolean {
    return this.#settings.secondScreen;
  }
  get port(): number {
    return this.#settings.secondScreenPort;
  }
  get serving(): boolean {
    return this.#serving;
  }
  /** The address devices open, while serving. */
  get url(): string | null {
    return this.#url;
  }
  get error(): string {
    return this.#error;
  }
  get pairing(): PairingCode | null {
    return this.#pairing;
  }
  get devices(): readonly PairedDevice[] {
    return this.#devices;
  }

  /** Follows the paired devices, reads what the core serves, and serves if the pilot left it on. */
  async start(): Promise<void> {
    this.#bridge.listen("devices-changed", (payload) => (this.#devices = devicesIn(payload)));
    this.#bridge.listen("pairing-changed", (payload) => this.#followOffer(payload));
    await this.#run(async () => {
      const status = await this.#bridge.invoke("second_screen_status");
      this.#takeStatus(isRecord(status) && status.serving === true ? status : null);
      this.#devices = devicesIn(await this.#bridge.invoke("paired_devices"));
    });
    if (this.enabled && !this.#serving) await this.#serve();
  }

  async setEnabled(on: boolean): Promise<void> {
    this.#settings.secondScreen = on;
    if (on) await this.#serve();
    else await this.#stop();
  }

  /** Keeps a port from 1024 to 65535, and serves on it at once when serving; false when refused. */
  async setPort(port: number): Promise<boolean> {
    if (!isServablePort(port)) return false;
    if (port === this.port) return true;
    this.#settings.secondScreenPort = port;
    if (this.enabled) {
      await this.#stop();
      await this.#serve();
    }
    return true;
  }

  /**
   * Asks for the codes that pair one device: shown until they expire, or until the core says
   * that a device used one or that wrong tries retired the short one.
   */
  async newPairingCode(): Promise<void> {
    await this.#run(async () => {
      const now = this.#now();
      const pairing = pairingIn(await this.#bridge.invoke("pair_device"), now);
      if (pairing === null) throw new Error("the core gave no pairing code");
      const offer = ++this.#offers;
      this.#pairing = pairing;
      this.#wait(pairing.expiresAt - now, () => {
        if (this.#offers === offer) this.#pairing = null;
      });
      if (pairing.shortCode !== null) {
        this.#wait(pairing.shortCodeExpiresAt - now, () => {
          if (this.#offers === offer) this.#dropShortCode();
        });
      }
    });
  }

  /** Gives a device the pilot's name for it; the core may shorten it. */
  async rename(id: string, name: string): Promise<void> {
    await this.#run(async () => {
      const kept = await this.#bridge.invoke("rename_device", { id, name });
      const shown = typeof kept === "string" ? kept : name;
      this.#devices = this.#devices.map((device) =>
        device.id === id ? { ...device, name: shown } : device,
      );
    });
  }

  async revoke(id: string): Promise<void> {
    await this.#run(async () => {
      await this.#bridge.invoke("revoke_device", { id });
      this.#devices = this.#devices.filter((device) => device.id !== id);
    });
  }

  async #serve(): Promise<void> {
    await this.#run(async () => {
      const answer = await this.#bridge.invoke("second_screen_start", { port: this.port });
      this.#takeStatus(isRecord(answer) ? answer : {});
    });
  }

  async #stop(): Promise<void> {
    await this.#run(async () => {
      await this.#bridge.invoke("second_screen_stop");
      this.#takeStatus(null);
    });
  }

  /** {"link", "shortCode"}: which codes of the offer still admit a device. */
  #followOffer(payload: unknown): void {
    if (!isRecord(payload)) return;
    if (payload.link === false) this.#pairing = null;
    else if (payload.shortCode === false) this.#dropShortCode();
  }

  #dropShortCode(): void {
    if (this.#pairing?.shortCode) this.#pairing = { ...this.#pairing, shortCode: null };
  }

  /** What the core serves: null when it serves nothing. */
  #takeStatus(status: Record<string, unknown> | null): void {
    this.#serving = status !== null;
    this.#url = status ? textOr(status.url, null) : null;
    this.#port = status && typeof status.port === "number" ? status.port : null;
    if (!status) this.#pairing = null;
  }

  async #run(step: () => Promise<void>): Promise<void> {
    try {
      await step();
      this.#error = "";
    } catch (error) {
      this.#error = reasonOf(error);
    }
  }
}
