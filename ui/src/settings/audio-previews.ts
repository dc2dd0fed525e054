// When the audio menu lets the pilot hear a setting.

import type { CheckSoundName } from "../audio/cue-sounds";

export interface PreviewPlayer {
  playCheckSound(name?: string): void;
}

/** Releasing the volume slider plays the current sound at the new level, only with sounds on. */
export function previewVolume(soundEnabled: boolean, player: PreviewPlayer): void {
  if (soundEnabled) player.playCheckSound();
}

/** Choosing a check sound always lets it be heard, even with sounds off. */
export function chooseCheckSound(
  settings: { checkSound: CheckSoundName },
  name: CheckSoundName,
  player: PreviewPlayer,
): void {
  settings.checkSound = name;
  player.playCheckSound(name);
}
