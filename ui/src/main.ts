import { mount } from "svelte";
import App from "./app/App.svelte";
import { SaveWatch } from "./app/save-watch.svelte";
import { CoreLink, loadCoreFlags } from "./app/startup";
import { appBridge, appStoredTexts } from "./bridge/app-bridge";
import { sim } from "./engine/stores";
import { settings } from "./settings/settings-store.svelte";

// The core starts its simulator worker once this script has run and drops the events no one
// listens to yet, so the link subscribes before the first wait: the mock source's one
// "connected" status would otherwise be lost.
const bridge = appBridge();
const link = new CoreLink(bridge);
void link.startSimBridge(sim, settings);

const flags = await loadCoreFlags(bridge);
mount(App, {
  target: document.getElementById("app")!,
  props: { link, flags, bridge, saves: new SaveWatch(appStoredTexts()) },
});
// Just after the first frame that holds the main view: how long the start-up took, as the
// browser's own timeline records it.
requestAnimationFrame(() => setTimeout(() => performance.mark("main-view-shown")));
