import { startAppBridge } from "./bridge/app-bridge";

// The page finds out where it runs before `launch` makes the stores: a page the core serves to
// another device takes the shared documents from the core's socket. In the window every step up
// to the link's subscriptions is a microtask, so the core's first events, which arrive as tasks,
// find them in place. Only the page shown is loaded: the interface or the pairing page.
const start = await startAppBridge();
const target = document.getElementById("app")!;
if (start === "ready") await (await import("./app/launch")).launch(target);
else (await import("./app/pairing-page")).showPairingPage(target, start);
