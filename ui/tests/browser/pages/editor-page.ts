import { mount } from "svelte";
import { checklist } from "../../../src/engine/stores";
import { ui } from "../../../src/app/ui-store.svelte";
import { theme } from "../../../src/theme/theme-store.svelte";
import EditorHarness from "./EditorHarness.svelte";

export interface EditorPageWindow {
  quilmora: { checklist: typeof checklist; ui: typeof ui };
}

theme.apply();
mount(EditorHarness, { target: document.getElementById("app")! });
Object.assign(window, { quilmora: { checklist, ui }, ready: true });
