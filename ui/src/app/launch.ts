// Builds the interface once the page knows where it runs: the stores read their stored documents
// as they are made, and a page the core serves takes them from the core's socket.

import { mount } from "svelte";
import {
  appBridge,
  appLinkStatus,
  appScreen,
  appStorage,
  appStoredTexts,
} from "../bridge/app-bridge";
import { SecondScreenStore } from "../settings/second-screen.svelte";
import { bundledFaceReady, markPlatformFonts } from "../theme/interface-fonts";
import { installTokenStyles } from "../theme/token-styles";
import App from "./App.svelte";
import { createAppStores } from "./app-stores";
import { ConnectionWatch } from "./connection-watch.svelte";
import { SaveWatch } from "./save-watch.svelte";
import { CoreLink, loadCoreFlags } from "./startup";

export async function launch(target: HTMLElement): Promise<void> {
  const bridge = appBridge();
  const screen = appScreen();
  // The colour tokens before the theme store applies the saved theme.
  installTokenStyles(document);
  const stores = createAppStores({ storage: appStorage(), bridge, screen });
  const { sim, settings } = stores;
  // The core starts its simulator worker once the page's script has run and drops the events no
  // one listens to yet, so the link subscribes before the first wait: the mock source's one
  // "connected" status would otherwise be lost.
  const link = new CoreLink(bridge, screen);
  void link.startSimLink(sim, settings);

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
      stores,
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
