import { isCheckSoundName, playChimeOn, playCheckSoundOn, type CheckSoundName } from "./cue-sounds";
import { EnglishVoice, type VoiceSource } from "./english-voice";

/** What the player needs of the platform's text-to-speech. */
export interface SpeechPlatform {
  synthesis: VoiceSource<SpeechSynthesisVoice> & {
    speak(utterance: SpeechSynthesisUtterance): void;
  };
  utterance(text: string): SpeechSynthesisUtterance;
}

export interface AudioCueOptions {
  createOutput?: () => BaseAudioContext;
  /** Left out: the platform's text-to-speech, if any; given as undefined: none. */
  speech?: SpeechPlatform;
  log?: (line: string) => void;
  setTimeout?: (callback: () => void, ms: number) => unknown;
  random?: () => number;
}

/** How long the output stays awake after a cue: longer than the longest cue (the chime). */
export const outputIdleMs = 1000;

function platformSpeech(): SpeechPlatform | undefined {
  if (typeof speechSynthesis === "undefined" || typeof SpeechSynthesisUtterance !== "function") {
    return undefined;
  }
  return { synthesis: speechSynthesis, utterance: (text) => new SpeechSynthesisUtterance(text) };
}

function ignoreErrors(action: () => void): void {
  try {
    action();
  } catch {
    // Cues are a comfort: a platform that cannot play or speak stays silent.
  }
}

/**
 * The check sounds, the phase-complete chime and the spoken "Check". Whether a cue is wanted is
 * the caller's decision; the player only knows the volume and the current check sound.
 */
export class AudioCuePlayer {
  #volume = 1;
  #checkSound = "switch";
  #output: BaseAudioContext | undefined;
  #createOutput: () => BaseAudioContext;
  #speech: SpeechPlatform | undefined;
  #voice: EnglishVoice<SpeechSynthesisVoice> | undefined;
  #random: () => number;
  #setTimeout: (callback: () => void, ms: number) => unknown;
  /** Counts the cues played, so that only the last one's timer puts the output to sleep. */
  #plays = 0;

  constructor(options: AudioCueOptions = {}) {
    this.#createOutput = options.createOutput ?? (() => new AudioContext());
    this.#random = options.random ?? Math.random;
    this.#setTimeout =
      options.setTimeout ?? ((callback, ms) => globalThis.setTimeout(callback, ms));
    this.#speech = "speech" in options ? options.speech : platformSpeech();
    if (!this.#speech) return;
    this.#voice = new EnglishVoice(this.#speech.synthesis, {
      log: options.log ?? ((line) => console.info(line)),
      setTimeout: this.#setTimeout,
    });
    ignoreErrors(() => this.#voice!.watch());
  }

  get volume(): number {
    return this.#volume;
  }

  setVolume(volume: number): void {
    if (Number.isNaN(volume)) return;
    this.#volume = Math.min(1, Math.max(0, volume));
  }

  setCheckSound(name: string): void {
    this.#checkSound = name;
  }

  playCheckSound(name: string = this.#checkSound): void {
    const sound: CheckSoundName = isCheckSoundName(name) ? name : "switch";
    this.#play((output) => playCheckSoundOn(output, sound, this.#volume, this.#random));
  }

  playCompletionChime(): void {
    this.#play((output) => playChimeOn(output, this.#volume));
  }

  speak(text: string): void {
    const speech = this.#speech;
    if (!speech) return;
    ignoreErrors(() => {
      if (!this.#voice!.voice) this.#voice!.choose();
      const utterance = speech.utterance(text);
      utterance.lang = "en-US";
      utterance.rate = 1;
      utterance.volume = this.#volume;
      const voice = this.#voice!.voice;
      if (voice) utterance.voice = voice;
      // Queued behind what is already being said, never cancelling it.
      speech.synthesis.speak(utterance);
    });
  }

  #play(build: (output: BaseAudioContext) => void): void {
    if (this.#volume <= 0) return;
    ignoreErrors(() => {
      const output = this.#outputReady();
      if (!output) return;
      build(output);
      this.#sleepWhenIdle(output);
    });
  }

  // A running output renders silence without end, a steady share of a core while the pilot
  // flies; it is suspended once the last cue has had time to play and resumed by the next.
  #sleepWhenIdle(output: BaseAudioContext): void {
    const play = ++this.#plays;
    if (!("suspend" in output)) return;
    this.#setTimeout(() => {
      if (play !== this.#plays || output.state !== "running") return;
      ignoreErrors(() => {
        void (output as AudioContext).suspend().catch(() => {});
      });
    }, outputIdleMs);
  }

  // Platforms hold a new output suspended until a user gesture; asking it to resume is enough
  // where the page may autoplay, and harmless elsewhere.
  #outputReady(): BaseAudioContext | undefined {
    if (!this.#output) {
      try {
        this.#output = this.#createOutput();
      } catch {
        return undefined;
      }
    }
    const output = this.#output;
    if (output.state === "suspended" && "resume" in output) {
      ignoreErrors(() => {
        void (output as AudioContext).resume().catch(() => {});
      });
    }
    return output;
  }
}

export const audioCues = new AudioCuePlayer();
