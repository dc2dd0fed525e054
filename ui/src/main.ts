import { startAppBridge } from "./bridge/app-bridge";

// Nothing that reads a stored document is imported before the page knows where it runs: a page
// the core serves to another device takes the shared documents from the core's socket. In the
// window every step up to the link's subscriptions is a microtask, so the core's first events,
// which arrive as tasks, find them in place.
const start = await startAppBridge();
const target = document.getElementById("app")!;
if (start === "ready") await (await import("./app/launch")).launch(target);
else (await import("./app/pairing-page")).showPairingPage(target, start);
