// The main view on the fake core, started as the application starts it, with every subscription
// and command recorded in order and the audio cues recorded instead of played. Tests seed the
// stored documents (localStorage, as in any plain browser), reload to "restart", and drive the
// view.

import { mount } from "svelte";
import { appStoresContext, createAppStores } from "../../../src/app/app-stores";
import MainView from "../../../src/app/MainView.svelte";
import { SaveWatch } from "../../../src/app/save-watch.svelte";
import { CoreLink } from "../../../src/app/startup";
import { audioCues } from "../../../src/audio/audio-cue-player";
import { appBridge, appStorage, appStoredTexts } from "../../../src/bridge/app-bridge";
import type { Bridge } from "../../../src/bridge/bridge";
import { FakeCore } from "../../../src/bridge/fake-core";
import { SecondScreenStore } from "../../../src/settings/second-screen.svelte";
import { installTokenStyles } from "../../../src/theme/token-styles";

export interface MainHarness {
  /** Every subscription and command the interface made, in order. */
  coreLog: string[];
  /** Every cue played: "sound" (current check sound), "sound <name>", "say <text>", "chime". */
  cues: string[];
  emit(event: string, payload: unknown): void;
  /** The fake core itself, for what a test sets up on it (ports in use, paired devices). */
  core: FakeCore;
}

installTokenStyles(document);
// The keys' store on the page's own fake core, out of the log the tests read.
const stores = createAppStores({ storage: appStorage(), bridge: appBridge(), screen: "main" });
const { sim, settings } = stores;

const core = new FakeCore();
const harness: MainHarness = {
  coreLog: [],
  cues: [],
  emit: (event, payload) => core.emit(event, payload),
  core,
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

const link = new CoreLink(recordingCore);
void link.startSimLink(sim, settings);
// Straight on the core, its commands out of the log the other tests read.
const secondScreen = new SecondScreenStore(core, settings);
void secondScreen.start();
mount(MainView, {
  target: document.getElementById("app")!,
  props: { link, saves: new SaveWatch(appStoredTexts()), secondScreen },
  context: appStoresContext(stores),
});

Object.assign(window, { harness, ready: true });
