import "@fontsource-variable/inter";
import "../../../src/theme/base.css";
import { mount } from "svelte";
import { appStoresContext, createAppStores } from "../../../src/app/app-stores";
import { ui } from "../../../src/app/ui-store.svelte";
import { appStorage } from "../../../src/bridge/app-bridge";
import { FakeCore } from "../../../src/bridge/fake-core";
import type { ChecklistStore } from "../../../src/engine/checklist.svelte";
import { installTokenStyles } from "../../../src/theme/token-styles";
import EditorHarness from "./EditorHarness.svelte";

export interface EditorPageWindow {
  quilmora: { checklist: ChecklistStore; ui: typeof ui };
}

installTokenStyles(document);
// The editor calls no core: the keys' store gets an idle fake.
const stores = createAppStores({ storage: appStorage(), bridge: new FakeCore(), screen: "main" });
const { checklist, theme } = stores;
theme.apply();
mount(EditorHarness, {
  target: document.getElementById("app")!,
  context: appStoresContext(stores),
});
Object.assign(window, { quilmora: { checklist, ui }, ready: true });
