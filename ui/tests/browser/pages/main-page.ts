// The main view on a recording stand-in for the core, with the audio cues recorded instead of
// played. Tests seed the stored documents, reload to "restart", and drive the view.

import { mount } from "svelte";
import { audioCues } from "../../../src/audio/audio-cue-player";
import { EventHub, type Bridge } from "../../../src/shell/bridge";
import MainView from "../../../src/shell/MainView.svelte";
import { CoreLink } from "../../../src/shell/startup";

export interface MainHarness {
  /** Every subscription and command the interface made, in order. */
  coreLog: string[];
  /** Every cue played: "sound" (current check sound), "sound <name>", "say <text>", "chime". */
  cues: string[];
  emit(event: string, payload: unknown): void;
}

const hub = new EventHub();
const harness: MainHarness = {
  coreLog: [],
  cues: [],
  emit: (event, payload) => hub.emit(event, payload),
};

const recordingCore: Bridge = {
  invoke<T>(cmd: string, args?: Record<string, unknown>) {
    harness.coreLog.push(args ? `${cmd} ${JSON.stringify(args)}` : cmd);
    return Promise.resolve(null as T);
  },
  listen(event, handler) {
    harness.coreLog.push(`listen ${event}`);
    return hub.listen(event, handler);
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
