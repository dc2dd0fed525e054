import { mount } from "svelte";
import App from "./App.svelte";
import { sim } from "./engine/stores";
import { settings } from "./settings/settings-store.svelte";
import { appBridge } from "./shell/app-bridge";
import { CoreLink, loadCoreFlags } from "./shell/startup";

// The core starts its simulator worker once this script has run and drops the events no one
// listens to yet, so the bridge subscribes before the first wait: the mock source's one
// "connected" status would otherwise be lost. Its later start, once the view is shown, does
// nothing.
const link = new CoreLink(appBridge());
void link.startSimBridge(sim, settings.simSource);

const flags = await loadCoreFlags(appBridge());
mount(App, {
  target: document.getElementById("app")!,
  props: { link, flags, bridge: appBridge() },
});
