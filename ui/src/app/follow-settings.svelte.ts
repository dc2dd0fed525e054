// After start-up the view keeps the audio player, the window and the core in step with eight
// settings; language and theme are applied by their own actions.

import { untrack } from "svelte";
import { seeThrough, type CoreLink, type InterfaceSettings } from "./startup";

export interface FollowedTargets {
  audio: { setVolume(level: number): void; setCheckSound(name: string): void };
  link: Pick<
    CoreLink,
    "setAlwaysOnTop" | "setSeeThrough" | "setWindowOpacity" | "sendSimSource" | "sendSimAddress"
  >;
}

/** Calls `act` on each later change of what `read` returns; the value in force at start was applied already. */
function onChange<T>(read: () => T, act: (value: T) => void): void {
  let first = true;
  let last: T;
  $effect(() => {
    const value = read();
    if (first || value === last) {
      [first, last] = [false, value];
      return;
    }
    last = value;
    untrack(() => act(value));
  });
}

/** Starts following; returns the function that stops it. */
export function followSettings(settings: InterfaceSettings, { audio, link }: FollowedTargets) {
  return $effect.root(() => {
    onChange(
      () => settings.volume,
      (level) => audio.setVolume(level),
    );
    onChange(
      () => settings.checkSound,
      (name) => audio.setCheckSound(name),
    );
    onChange(
      () => settings.alwaysOnTop,
      (on) => link.setAlwaysOnTop(on),
    );
    onChange(
      () => seeThrough(settings),
      (on) => link.setSeeThrough(on),
    );
    onChange(
      () => settings.appOpacity,
      (level) => link.setWindowOpacity(level),
    );
    onChange(
      () => settings.msfsAddress,
      (address) => link.sendSimAddress("msfs", address, true),
    );
    onChange(
      () => settings.xplaneAddress,
      (address) => link.sendSimAddress("xplane", address),
    );
    onChange(
      () => settings.simSource,
      (source) => link.sendSimSource(source),
    );
  });
}
