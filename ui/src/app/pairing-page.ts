// The page a served device shows instead of the interface when it cannot join the desktop. It
// reads no stored document: the theme's defaults and the browser's language do.

import "@fontsource-variable/inter";
import "../theme/base.css";
import "./form-controls.css";
import { mount } from "svelte";
import type { AppStart } from "../bridge/app-bridge";
import { catalogue, catalogueLanguages } from "../catalogue/catalogue.svelte";
import { installTokenStyles } from "../theme/token-styles";
import PairingScreen from "./PairingScreen.svelte";
import { pairWithTypedCode } from "./typed-pairing";

export function showPairingPage(target: HTMLElement, reason: Exclude<AppStart, "ready">): void {
  installTokenStyles(document);
  const language = navigator.language.split("-")[0];
  if (language in catalogueLanguages) catalogue.setLanguage(language);
  mount(PairingScreen, { target, props: { reason, onpair: pairWithTypedCode } });
}
