// How the interface starts and reaches the core: the flags asked for as the view is built, the
// simulator link, the steps run once the view is shown, and the only calls from the views' side
// into the bridge.

import { appWindowFade, type ScreenRole, type WindowFade } from "../bridge/app-bridge";
import { coreCommands, type Bridge, type CoreCommands } from "../bridge/bridge";
import type { WatchedVariable } from "../bridge/sim-link";
import { isRecord, type AircraftState, type SimStatus } from "../engine/profile";
import type { AircraftIdentity } from "../engine/aircraft-match";
import type { VariableProblem } from "../engine/sim.svelte";
import { simConnectionOf, type SimConnection } from "../engine/sim-view";
import { addressInUse, type AddressedSource } from "../settings/sim-address";

export interface CoreFlags {
  updatesEnabled: boolean;
  /** The application's version, empty when it could not be read. */
  version: string;
}

export const fallbackCoreFlags: Readonly<CoreFlags> = { updatesEnabled: false, version: "" };

/** Whatever fails, the interface still starts: without updates and with an empty version. */
export async function loadCoreFlags(bridge: Pick<Bridge, "invoke">): Promise<CoreFlags> {
  try {
    const [updatesEnabled, version] = await Promise.all([
      bridge.invoke("updates_enabled"),
      coreCommands(bridge).appVersion(),
    ]);
    return {
      updatesEnabled: updatesEnabled === true,
      version: typeof version === "string" ? version : "",
    };
  } catch {
    return { ...fallbackCoreFlags };
  }
}

export interface SimEventSink {
  updateAircraftState(state: AircraftState): void;
  setStatus(status: SimStatus): void;
  addVariableProblem(key: string, problem: VariableProblem): void;
  setIdentity(identity: AircraftIdentity): void;
  setConnection(connection: SimConnection): void;
}

function isSimStatus(payload: unknown): payload is SimStatus {
  return (
    isRecord(payload) &&
    typeof payload.source === "string" &&
    typeof payload.connected === "boolean"
  );
}

function isVariableProblem(payload: unknown): payload is VariableProblem & { key: string } {
  return (
    isRecord(payload) &&
    typeof payload.key === "string" &&
    typeof payload.source === "string" &&
    typeof payload.problem === "string"
  );
}

const isTextOrNull = (value: unknown): value is string | null =>
  value === null || typeof value === "string";

function isAircraftIdentity(payload: unknown): payload is AircraftIdentity {
  return (
    isRecord(payload) &&
    typeof payload.source === "string" &&
    isTextOrNull(payload.icao) &&
    isTextOrNull(payload.title)
  );
}

/** The stored choice of simulator and where each one listens ("" for its default). */
export interface SimChoice {
  readonly simSource: string;
  readonly msfsAddress: string;
  readonly xplaneAddress: string;
}

/**
 * The interface's link to the core. Failures of the core's commands are not the pilot's concern.
 * A second screen joins the desktop's flight: it keeps the desktop's simulator link as it is and
 * has no window of the desktop's to keep on top or fade.
 */
export class CoreLink {
  #bridge: Bridge;
  #facilities: CoreCommands;
  #screen: ScreenRole;
  #fade: WindowFade;

  constructor(bridge: Bridge, screen: ScreenRole = "main", fade: WindowFade = appWindowFade()) {
    this.#bridge = bridge;
    this.#facilities = coreCommands(bridge);
    this.#screen = screen;
    this.#fade = fade;
  }

  /** Whether the page fades itself by the opacity setting; a second screen is never faded. */
  get paintsOpacity(): boolean {
    return this.#screen === "main" && this.#fade === "page";
  }

  /**
   * Subscribes to the core's events and only then tells the core the addresses and the source, so
   * no event of the new source can be missed and the source starts out at the pilot's address.
   * The start-up calls it once: a second subscription would deliver every event twice.
   */
  async startSimLink(sim: SimEventSink, choice: SimChoice): Promise<void> {
    await this.#bridge.listen("aircraft-state", (payload) =>
      sim.updateAircraftState(payload as AircraftState),
    );
    await this.#bridge.listen("sim-status", (payload) => {
      if (isSimStatus(payload)) sim.setStatus(payload);
    });
    await this.#bridge.listen("sim-connection", (payload) => {
      const connection = simConnectionOf(payload);
      if (connection) sim.setConnection(connection);
    });
    await this.#bridge.listen("variable-problem", (payload) => {
      if (isVariableProblem(payload)) {
        const { key, source, problem } = payload;
        sim.addVariableProblem(key, { source, problem });
      }
    });
    await this.#bridge.listen("aircraft-identity", (payload) => {
      if (isAircraftIdentity(payload)) {
        const { source, icao, title } = payload;
        sim.setIdentity({ source, icao, title });
      }
    });
    if (this.#screen === "second") return;
    this.sendSimAddress("msfs", choice.msfsAddress);
    this.sendSimAddress("xplane", choice.xplaneAddress);
    this.sendSimSource(choice.simSource);
  }

  /**
   * What the checklist's rules read, so the core may hold back changes that move no tick. The
   * desktop's checklist decides it: a second screen shows the same flight.
   */
  sendStateWatch(variables: Record<string, number[]>): void {
    if (this.#screen === "second") return;
    this.#ignoreFailure(this.#bridge.invoke("watch_state", { variables }));
  }

  /** The selected aircraft's own variables its rules read; the desktop's checklist decides them. */
  sendVariableWatch(variables: WatchedVariable[]): void {
    if (this.#screen === "second") return;
    this.#ignoreFailure(this.#bridge.invoke("watch_variables", { variables }));
  }

  /**
   * The status shown always comes from "sim-status", never from this command's answer. The
   * simulator link is the desktop's to choose: a second screen shows it and leaves it as it is.
   */
  sendSimSource(source: string): void {
    if (this.#screen === "second") return;
    this.#ignoreFailure(this.#bridge.invoke("set_sim_source", { source }));
  }

  /**
   * Sends what the settings hold for `source`: X-Plane's empty field sends its default. MSFS has
   * none: at start an empty field sends nothing (an address given on the command line stays),
   * and a field cleared later sends "", which clears the core's address.
   */
  sendSimAddress(source: AddressedSource, stored: string, cleared = false): void {
    if (this.#screen === "second") return;
    const address = addressInUse(source, stored) ?? (cleared ? "" : null);
    if (address !== null) {
      this.#ignoreFailure(this.#bridge.invoke("set_sim_address", { source, address }));
    }
  }

  setAlwaysOnTop(on: boolean): void {
    this.#toDesktopWindow(() => this.#facilities.setAlwaysOnTop(on));
  }

  /** Asks the core to fade the window, where the core fades it rather than the page. */
  setWindowOpacity(level: number): void {
    if (this.#screen === "second" || this.#fade === "page") return;
    this.#ignoreFailure(this.#bridge.invoke("set_window_opacity", { value: level }));
  }

  /** The window draws a page the desktop shows through in its own way; a browser needs no say. */
  setSeeThrough(on: boolean): void {
    this.#toDesktopWindow(() => this.#facilities.setSeeThrough(on));
  }

  /** A browser's own dialogs are its business. */
  setDarkPreference(on: boolean): void {
    this.#toDesktopWindow(() => this.#facilities.setDarkPreference(on));
  }

  /** A second screen's first frame is its browser's business. */
  tellMainViewShown(): void {
    this.#toDesktopWindow(() => this.#facilities.mainViewShown());
  }

  /** What directs the desktop's own window: a second screen has none to direct. */
  #toDesktopWindow(call: () => Promise<unknown>): void {
    if (this.#screen !== "second") this.#ignoreFailure(call());
  }

  #ignoreFailure(call: Promise<unknown>): void {
    call.catch(() => {});
  }
}

export interface InterfaceSettings extends SimChoice {
  readonly locale: string;
  readonly volume: number;
  readonly checkSound: string;
  readonly alwaysOnTop: boolean;
  readonly appOpacity: number;
}

export interface ShownInterface {
  settings: InterfaceSettings;
  catalogue: { setLanguage(code: string): void };
  theme: { apply(): void };
  audio: { setVolume(level: number): void; setCheckSound(name: string): void };
  link: Pick<CoreLink, "setAlwaysOnTop" | "setSeeThrough" | "setWindowOpacity">;
}

/** Whether the desktop shows through the main view. */
export function seeThrough(settings: Pick<InterfaceSettings, "appOpacity">): boolean {
  return settings.appOpacity < 1;
}

/** Applies the stored preferences once the main view is shown. */
export function showInterface(shown: ShownInterface): void {
  const { settings, audio, link } = shown;
  shown.catalogue.setLanguage(settings.locale);
  shown.theme.apply();
  audio.setVolume(settings.volume);
  audio.setCheckSound(settings.checkSound);
  link.setAlwaysOnTop(settings.alwaysOnTop);
  if (seeThrough(settings)) link.setSeeThrough(true);
  link.setWindowOpacity(settings.appOpacity);
}
