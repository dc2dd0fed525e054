// Keeps the window's own dialogs (the file chooser) dark while the page is: at start, and after
// each theme change that changes it.

import { untrack } from "svelte";
import { themeColorSchemes, type ThemeName } from "../theme/tokens";
import type { CoreLink } from "./startup";

/** Starts following; returns the function that stops it. */
export function followColorScheme(
  theme: { readonly theme: ThemeName },
  link: Pick<CoreLink, "setDarkPreference">,
): () => void {
  return $effect.root(() => {
    let sent: boolean | undefined;
    $effect(() => {
      const dark = themeColorSchemes[theme.theme] === "dark";
      if (dark === sent) return;
      sent = dark;
      untrack(() => link.setDarkPreference(dark));
    });
  });
}
