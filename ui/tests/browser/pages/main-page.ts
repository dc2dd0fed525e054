// The main view on the fake core, with every subscription and command recorded in order and the
// audio cues recorded instead of played. Tests seed the stored documents, reload to "restart",
// and drive the view.

import { mount } from "svelte";
import { audioCues } from "../../../src/audio/audio-cue-player";
import type { Bridge } from "../../../src/shell/bridge";
import { FakeCore } from "../../../src/shell/fake-core";
import MainView from "../../../src/shell/MainView.svelte";
import { CoreLink } from "../../../src/shell/startup";

export interface MainHarness {
  /** Every subscription and command the interface made, in order. */
  coreLog: string[];
  /** Every cue played: "sound" (current check sound), "sound <name>", "say <text>", "chime". */
  cues: string[];
  emit(event: string, payload: unknown): void;
}

const core = new FakeCore();
const harness: MainHarness = {
  coreLog: [],
  cues: [],
  emit: (event, payload) => core.emit(event, payload),
};

// The fake core checks every command's arguments as the real one does; a refused call is logged.
const recordingCore: Bridge = {
  invoke<T>(cmd: string, args?: Record<string, unknown>) {
    harness.coreLog.push(args ? `${cmd} ${JSON.stringify(args)}` : cmd);
    return core.invoke<T>(cmd, args).catch((error: unknown) => {
      harness.coreLog.push(`refused ${cmd}: ${String(error)}`);
      throw error;
    });
  },
  listen(event, handler) {
    harness.coreLog.push(`listen ${event}`);
    return core.listen(event, handler);
  },
};

audioCues.playCheckSound = (name?: string) =>
  void harness.cues.push(name ? `sound ${name}` : "sound");
audioCues.playCompletionChime = () => void harness.cues.push("chime");
audioCues.speak = (text: string) => void harness.cues.push(`say ${text}`);

mount(MainView, {
  target: document.getElementById("app")!,
  props: { link: new CoreLink(recordingCore) },
});

Object.assign(window, { harness, ready: true });
