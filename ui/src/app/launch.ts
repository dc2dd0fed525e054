// Builds the interface once the page knows where it runs. Importing this module makes the stores,
// which read their stored documents at once: the start-up imports it only after the road to the
// core is settled.

import { mount } from "svelte";
import { appBridge, appLinkStatus, appScreen, appStoredTexts } from "../bridge/app-bridge";
import { sim } from "../engine/stores";
import { SecondScreenStore } from "../settings/second-screen.svelte";
import { settings } from "../settings/settings-store.svelte";
import { bundledFaceReady, markPlatformFonts } from "../theme/interface-fonts";
import App from "./App.svelte";
import { ConnectionWatch } from "./connection-watch.svelte";
import { SaveWatch } from "./save-watch.svelte";
import { CoreLink, loadCoreFlags } from "./startup";

export async function launch(target: HTMLElement): Promise<void> {
  // The core starts its simulator worker once the page's script has run and drops the events no
  // one listens to yet, so the link subscribes before the first wait: the mock source's one
  // "connected" status would otherwise be lost.
  const bridge = appBridge();
  const screen = appScreen();
  const link = new CoreLink(bridge, screen);
  void link.startSimBridge(sim, settings);

  // Updates install on the desktop: a second screen leaves them to its window.
  const flags = loadCoreFlags(bridge).then((answered) =>
    screen === "second" ? { ...answered, updatesEnabled: false } : answered,
  );
  markPlatformFonts(document);
  await bundledFaceReady(document.fonts);
  const secondScreen = screen === "main" ? new SecondScreenStore(bridge, settings) : undefined;
  void secondScreen?.start();
  mount(App, {
    target,
    props: {
      link,
      flags,
      bridge,
      screen,
      secondScreen,
      connection: new ConnectionWatch(appLinkStatus()),
      saves: new SaveWatch(appStoredTexts()),
    },
  });
  // Just after the first frame that holds the main view: how long the start-up took, as the
  // browser's own timeline records it.
  requestAnimationFrame(() =>
    setTimeout(() => {
      performance.mark("main-view-shown");
      link.tellMainViewShown();
    }),
  );
}
