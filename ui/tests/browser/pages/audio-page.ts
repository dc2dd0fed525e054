import { AudioCuePlayer } from "../../../src/audio/audio-cue-player";

export type Cue = "switch" | "beep" | "click" | "blip" | "chime";

export interface RenderRequest {
  cue: Cue;
  volume: number;
  seconds: number;
  sampleRate: number;
}

/** Plays one cue through the real player into an offline output and returns its samples. */
async function renderCue({ cue, volume, seconds, sampleRate }: RenderRequest): Promise<number[]> {
  const output = new OfflineAudioContext(1, Math.round(seconds * sampleRate), sampleRate);
  const player = new AudioCuePlayer({ createOutput: () => output, speech: undefined });
  player.setVolume(volume);
  if (cue === "chime") player.playCompletionChime();
  else player.playCheckSound(cue);
  const rendered = await output.startRendering();
  return Array.from(rendered.getChannelData(0));
}

Object.assign(window, { renderCue, ready: true });
