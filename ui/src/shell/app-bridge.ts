// The bridge the running interface uses: the native one inside the application, otherwise a
// fake core that plays the mock link, so `npm run dev` shows live-looking data in any browser.

import { createNativeBridge, isNative, type Bridge } from "./bridge";
import { FakeCore } from "./fake-core";
import { playMockLink } from "./mock-link";

interface NativeWindow {
  webkit: { messageHandlers: { core: { postMessage(message: unknown): Promise<unknown> } } };
}

let current: Bridge | undefined;

function createAppBridge(): Bridge {
  if (isNative()) {
    return createNativeBridge((globalThis as unknown as NativeWindow).webkit.messageHandlers.core);
  }
  const fake = new FakeCore();
  // Like the shell, which starts the simulator worker once the entry page has loaded.
  if (document.readyState === "complete") playMockLink(fake);
  else window.addEventListener("load", () => playMockLink(fake), { once: true });
  return fake;
}

export function appBridge(): Bridge {
  return (current ??= createAppBridge());
}
