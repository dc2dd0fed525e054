import type { SpeechPlatform } from "./audio-cue-player";
import type { VoiceLike } from "./english-voice";

export interface SpokenUtterance {
  text: string;
  lang: string;
  rate: number;
  volume: number;
  voice: VoiceLike | null;
}

/** A text-to-speech platform that records what it is asked to say and can change its voices. */
export class FakeSpeech {
  voices: VoiceLike[];
  spoken: SpokenUtterance[] = [];
  cancelled = 0;
  voiceListReads = 0;
  #listeners: (() => void)[] = [];

  constructor(voices: VoiceLike[] = []) {
    this.voices = voices;
  }

  getVoices() {
    this.voiceListReads++;
    return this.voices;
  }

  addEventListener(_type: "voiceschanged", listener: () => void) {
    this.#listeners.push(listener);
  }

  speak(utterance: SpokenUtterance) {
    this.spoken.push({ ...utterance });
  }

  cancel() {
    this.cancelled++;
  }

  changeVoices(voices: VoiceLike[]) {
    this.voices = voices;
    this.#listeners.forEach((listener) => listener());
  }

  get platform(): SpeechPlatform {
    return {
      synthesis: this as unknown as SpeechPlatform["synthesis"],
      utterance: (text) =>
        ({
          text,
          lang: "",
          rate: 1,
          volume: 1,
          voice: null,
        }) as unknown as SpeechSynthesisUtterance,
    };
  }
}

export const voice = (lang: string, name = `Voice ${lang}`): VoiceLike => ({ name, lang });
