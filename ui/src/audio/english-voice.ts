/** The parts of a platform voice the choice looks at. */
export interface VoiceLike {
  name: string;
  lang: string;
}

/** Exactly "en-US" first; otherwise any English tag, written with "-" or "_" in any case. */
export function chooseEnglishVoice<V extends VoiceLike>(voices: readonly V[]): V | undefined {
  return (
    voices.find((voice) => voice.lang === "en-US") ??
    voices.find((voice) => voice.lang.replace("_", "-").toLowerCase().startsWith("en"))
  );
}

export function voiceReport(count: number, voice: VoiceLike | undefined): string {
  return `[audio] ${count} voix — anglaise = ${voice?.name ?? "AUCUNE"} (${voice?.lang ?? "-"})`;
}

export interface VoiceSource<V extends VoiceLike> {
  getVoices(): V[];
  addEventListener(type: "voiceschanged", listener: () => void): void;
}

export interface VoiceWatchOptions {
  log: (line: string) => void;
  setTimeout: (callback: () => void, ms: number) => unknown;
}

const retryDelayMs = 200;
const maxRetries = 20;

/**
 * Keeps the English voice chosen: at once, again every 200 ms while none is chosen (20 times at
 * most, as platforms fill their list late), and whenever the platform's list changes. The first
 * choice that sees voices is reported once on the console.
 */
export class EnglishVoice<V extends VoiceLike> {
  #voice: V | undefined;
  #reported = false;
  #source: VoiceSource<V>;
  #options: VoiceWatchOptions;

  constructor(source: VoiceSource<V>, options: VoiceWatchOptions) {
    this.#source = source;
    this.#options = options;
  }

  get voice(): V | undefined {
    return this.#voice;
  }

  choose(): void {
    const voices = this.#source.getVoices();
    if (voices.length === 0) return;
    this.#voice = chooseEnglishVoice(voices);
    if (this.#reported) return;
    this.#reported = true;
    this.#options.log(voiceReport(voices.length, this.#voice));
  }

  watch(): void {
    this.#source.addEventListener("voiceschanged", () => this.#chooseQuietly());
    this.#attempt(0);
  }

  #attempt(retriesDone: number): void {
    this.#chooseQuietly();
    if (this.#voice || retriesDone >= maxRetries) return;
    this.#options.setTimeout(() => this.#attempt(retriesDone + 1), retryDelayMs);
  }

  #chooseQuietly(): void {
    try {
      this.choose();
    } catch {
      // A platform whose voice list fails simply has no chosen voice.
    }
  }
}
