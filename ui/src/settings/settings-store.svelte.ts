import { checkSoundNames, type CheckSoundName } from "../audio/cue-sounds";
import type { DocumentStorage } from "../bridge/storage";
import { settingsKey } from "../bridge/stored-documents";
import { simSources, type SimSource } from "../engine/profile";
import { controlSettingsOf, defaultControls, type ControlSettings } from "./control-settings";
import { isStorableAddress, type AddressedSource } from "./sim-address";
import { textSizeOf } from "./text-size";

export { settingsKey };

export interface Settings {
  locale: string;
  soundEnabled: boolean;
  voiceEnabled: boolean;
  volume: number;
  checkSound: CheckSoundName;
  copilotEnabled: boolean;
  simSource: SimSource;
  alwaysOnTop: boolean;
  appOpacity: number;
  sidebarOpen: boolean;
  /** Desktop-wide keys and controller buttons for the checklist, off until turned on. */
  controls: ControlSettings;
  /** Where each simulator listens, "" for its default (MSFS has none). */
  msfsAddress: string;
  xplaneAddress: string;
  /** Whether the desktop serves this interface to paired devices, and on which port. */
  secondScreen: boolean;
  secondScreenPort: number;
  /** Moving on to the next phase by itself once every item of the shown one is ticked. */
  autoAdvance: boolean;
  /** The interface's text size, a percentage of the standard one. */
  textSize: number;
  /** Selecting by itself the checklist that fits the aircraft the simulator loads. */
  followAircraft: boolean;
  /** Whether the pilot answered the first start's question of which simulator to fly. */
  simSourceChosen: boolean;
}

/** In the order the stored document lists them. */
export const defaultSettings: Readonly<Settings> = {
  locale: "en",
  soundEnabled: true,
  voiceEnabled: true,
  volume: 0.8,
  checkSound: "switch",
  copilotEnabled: true,
  simSource: "mock",
  alwaysOnTop: true,
  appOpacity: 1,
  sidebarOpen: true,
  controls: defaultControls,
  msfsAddress: "",
  xplaneAddress: "",
  secondScreen: false,
  secondScreenPort: 8740,
  autoAdvance: false,
  textSize: 100,
  followAircraft: false,
  simSourceChosen: false,
};

/** A second screen stays silent unless its pilot wants it: the desktop already speaks. */
export const secondScreenDefaults: Readonly<Settings> = {
  ...defaultSettings,
  soundEnabled: false,
  voiceEnabled: false,
};

export const portRange: Range = { min: 1024, max: 65535 };

export function isServablePort(port: unknown): port is number {
  return (
    Number.isInteger(port) && (port as number) >= portRange.min && (port as number) <= portRange.max
  );
}

export interface Range {
  readonly min: number;
  readonly max: number;
}

export const volumeRange: Range = { min: 0, max: 1 };
export const opacityRange: Range = { min: 0.3, max: 1 };

export interface LanguageSwitch {
  setLanguage(code: string): void;
}

function clamp(value: number, range: Range): number {
  return Math.min(range.max, Math.max(range.min, value));
}

function isOneOf<T extends string>(choices: readonly T[], value: unknown): value is T {
  return choices.includes(value as T);
}

// Only altered storage holds values outside what the menus can set; an opacity of 0 would make
// the whole interface invisible, so such values are mended rather than taken as they are.
// Settings stored before the first start asked for a simulator count as answered: only a
// pilot with nothing stored is asked.
function readSettings(stored: unknown, d: Readonly<Settings>): Settings {
  const firstStart = stored === null;
  const raw = (typeof stored === "object" && stored !== null ? stored : {}) as Record<
    string,
    unknown
  >;
  const bool = (name: keyof Settings, fallback: boolean) =>
    typeof raw[name] === "boolean" ? (raw[name] as boolean) : fallback;
  const number = (name: keyof Settings, fallback: number, range: Range) =>
    typeof raw[name] === "number" && Number.isFinite(raw[name])
      ? clamp(raw[name] as number, range)
      : fallback;
  const address = (name: "msfsAddress" | "xplaneAddress", source: AddressedSource) => {
    const value = raw[name];
    return typeof value === "string" && isStorableAddress(source, value) ? value : "";
  };
  return {
    locale: typeof raw.locale === "string" ? raw.locale : d.locale,
    soundEnabled: bool("soundEnabled", d.soundEnabled),
    voiceEnabled: bool("voiceEnabled", d.voiceEnabled),
    volume: number("volume", d.volume, volumeRange),
    checkSound: isOneOf(checkSoundNames, raw.checkSound) ? raw.checkSound : d.checkSound,
    copilotEnabled: bool("copilotEnabled", d.copilotEnabled),
    simSource: isOneOf(simSources, raw.simSource) ? raw.simSource : d.simSource,
    alwaysOnTop: bool("alwaysOnTop", d.alwaysOnTop),
    appOpacity: number("appOpacity", d.appOpacity, opacityRange),
    sidebarOpen: bool("sidebarOpen", d.sidebarOpen),
    controls: controlSettingsOf(raw.controls, d.controls),
    msfsAddress: address("msfsAddress", "msfs"),
    xplaneAddress: address("xplaneAddress", "xplane"),
    secondScreen: bool("secondScreen", d.secondScreen),
    secondScreenPort: isServablePort(raw.secondScreenPort)
      ? raw.secondScreenPort
      : d.secondScreenPort,
    autoAdvance: bool("autoAdvance", d.autoAdvance),
    textSize:
      typeof raw.textSize === "number" && Number.isFinite(raw.textSize)
        ? textSizeOf(raw.textSize)
        : d.textSize,
    followAircraft: bool("followAircraft", d.followAircraft),
    simSourceChosen: bool("simSourceChosen", !firstStart || d.simSourceChosen),
  };
}

/**
 * The pilot's preferences, stored under "fdc:settings". Views write the fields directly; every
 * change is saved, the changes of one synchronous step together.
 */
export class SettingsStore {
  #values: Settings;
  #storage: DocumentStorage;
  #language: LanguageSwitch;
  #savePending = false;

  constructor(
    storage: DocumentStorage,
    language: LanguageSwitch,
    defaults: Readonly<Settings> = defaultSettings,
  ) {
    this.#storage = storage;
    this.#language = language;
    this.#values = $state(readSettings(storage.loadStored(settingsKey, null), defaults));
  }

  get locale() {
    return this.#values.locale;
  }
  set locale(code: string) {
    this.#set("locale", code);
  }

  get soundEnabled() {
    return this.#values.soundEnabled;
  }
  set soundEnabled(on: boolean) {
    this.#set("soundEnabled", on);
  }

  get voiceEnabled() {
    return this.#values.voiceEnabled;
  }
  set voiceEnabled(on: boolean) {
    this.#set("voiceEnabled", on);
  }

  get volume() {
    return this.#values.volume;
  }
  set volume(level: number) {
    if (Number.isFinite(level)) this.#set("volume", clamp(level, volumeRange));
  }

  get checkSound() {
    return this.#values.checkSound;
  }
  set checkSound(name: CheckSoundName) {
    this.#set("checkSound", name);
  }

  get copilotEnabled() {
    return this.#values.copilotEnabled;
  }
  set copilotEnabled(on: boolean) {
    this.#set("copilotEnabled", on);
  }

  get simSource() {
    return this.#values.simSource;
  }
  set simSource(source: SimSource) {
    this.#set("simSource", source);
  }

  get alwaysOnTop() {
    return this.#values.alwaysOnTop;
  }
  set alwaysOnTop(on: boolean) {
    this.#set("alwaysOnTop", on);
  }

  get appOpacity() {
    return this.#values.appOpacity;
  }
  set appOpacity(opacity: number) {
    if (Number.isFinite(opacity)) this.#set("appOpacity", clamp(opacity, opacityRange));
  }

  get sidebarOpen() {
    return this.#values.sidebarOpen;
  }
  set sidebarOpen(open: boolean) {
    this.#set("sidebarOpen", open);
  }

  get controls(): ControlSettings {
    return this.#values.controls;
  }
  set controls(value: ControlSettings) {
    this.#set("controls", value);
  }

  get msfsAddress() {
    return this.#values.msfsAddress;
  }
  set msfsAddress(address: string) {
    if (isStorableAddress("msfs", address)) this.#set("msfsAddress", address);
  }

  get xplaneAddress() {
    return this.#values.xplaneAddress;
  }
  set xplaneAddress(address: string) {
    if (isStorableAddress("xplane", address)) this.#set("xplaneAddress", address);
  }

  get secondScreen() {
    return this.#values.secondScreen;
  }
  set secondScreen(on: boolean) {
    this.#set("secondScreen", on);
  }

  get secondScreenPort() {
    return this.#values.secondScreenPort;
  }
  set secondScreenPort(port: number) {
    if (isServablePort(port)) this.#set("secondScreenPort", port);
  }

  get autoAdvance() {
    return this.#values.autoAdvance;
  }
  set autoAdvance(on: boolean) {
    this.#set("autoAdvance", on);
  }

  get followAircraft() {
    return this.#values.followAircraft;
  }
  set followAircraft(on: boolean) {
    this.#set("followAircraft", on);
  }

  get simSourceChosen() {
    return this.#values.simSourceChosen;
  }

  /** The first start's answer: the source chosen, and the question not asked again. */
  chooseSimSource(source: SimSource): void {
    this.simSource = source;
    this.#set("simSourceChosen", true);
  }

  get textSize() {
    return this.#values.textSize;
  }
  set textSize(percent: number) {
    if (Number.isFinite(percent)) this.#set("textSize", textSizeOf(percent));
  }

  toggleSound(): void {
    this.soundEnabled = !this.soundEnabled;
  }

  toggleVoice(): void {
    this.voiceEnabled = !this.voiceEnabled;
  }

  toggleCopilot(): void {
    this.copilotEnabled = !this.copilotEnabled;
  }

  setLocale(code: string): void {
    this.locale = code;
    this.#language.setLanguage(code);
  }

  #set<K extends keyof Settings>(name: K, value: Settings[K]): void {
    if (this.#values[name] === value) return;
    this.#values[name] = value;
    this.#scheduleSave();
  }

  // A microtask runs before the interface yields, so one step's changes become one write.
  #scheduleSave(): void {
    if (this.#savePending) return;
    this.#savePending = true;
    queueMicrotask(() => {
      this.#savePending = false;
      this.#storage.saveStored(settingsKey, this.#snapshot());
    });
  }

  #snapshot(): Settings {
    const keys = Object.keys(defaultSettings) as (keyof Settings)[];
    return Object.fromEntries(keys.map((key) => [key, this.#values[key]])) as unknown as Settings;
  }
}
