// The whole application view (App) on the fake core, started by the test once it has scripted
// the core flags and the fake updater, with every command recorded in order.

import { mount } from "svelte";
import App from "../../../src/app/App.svelte";
import { createAppStores } from "../../../src/app/app-stores";
import { SaveWatch } from "../../../src/app/save-watch.svelte";
import { audioCues } from "../../../src/audio/audio-cue-player";
import { appBridge, appStorage, appStoredTexts } from "../../../src/bridge/app-bridge";
import type { Bridge } from "../../../src/bridge/bridge";
import { FakeCore } from "../../../src/bridge/fake-core";
import type { FakeUpdater } from "../../../src/bridge/fake-updater";
import { CoreLink } from "../../../src/app/startup";
import { installTokenStyles } from "../../../src/theme/token-styles";

export interface UpdateScript {
  updatesEnabled: boolean;
  release?: Record<string, unknown> | null;
  checkError?: string;
  holdInstall?: boolean;
  installError?: string;
}

export interface UpdateHarness {
  /** Every command the interface sent, with its arguments, in order. */
  coreLog: string[];
  updater: FakeUpdater;
  restarts(): number;
  opened(): string[];
  start(script: UpdateScript): void;
}

installTokenStyles(document);
// The keys' store on the page's own fake core, out of the log the tests read.
const stores = createAppStores({ storage: appStorage(), bridge: appBridge(), screen: "main" });

const core = new FakeCore();

const recordingCore: Bridge = {
  invoke<T>(cmd: string, args?: Record<string, unknown>) {
    harness.coreLog.push(args && Object.keys(args).length ? `${cmd} ${JSON.stringify(args)}` : cmd);
    return core.invoke<T>(cmd, args);
  },
  listen: (event, handler) => core.listen(event, handler),
};

const harness: UpdateHarness = {
  coreLog: [],
  updater: core.updater,
  restarts: () => core.restarts,
  opened: () => [...core.opened],
  start({ updatesEnabled, release = null, checkError, holdInstall = false, installError }) {
    core.updatesEnabled = updatesEnabled;
    Object.assign(core.updater, { release, checkError, holdInstall, installError });
    mount(App, {
      target: document.getElementById("app")!,
      props: {
        stores,
        link: new CoreLink(recordingCore),
        saves: new SaveWatch(appStoredTexts()),
        flags: Promise.resolve({ updatesEnabled, version: core.version }),
        bridge: recordingCore,
      },
    });
  },
};

audioCues.playCheckSound = () => {};
audioCues.playCompletionChime = () => {};
audioCues.speak = () => {};

Object.assign(window, { harness, ready: true });
