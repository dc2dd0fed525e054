import { flushSync } from "svelte";
import { describe, expect, it } from "vitest";
import type { ThemeName } from "../theme/tokens";
import { followColorScheme } from "./follow-color-scheme.svelte";

describe("followColorScheme", () => {
  it("tells the window at start and whenever dark and light swap, not for every theme change", () => {
    const theme = $state({ theme: "nvg" as ThemeName });
    const sent: boolean[] = [];
    const stop = followColorScheme(theme, { setDarkPreference: (on) => sent.push(on) });
    flushSync();
    for (const next of ["night", "day", "day", "nvg"] as ThemeName[]) {
      theme.theme = next;
      flushSync();
    }
    stop();
    theme.theme = "day";
    flushSync();
    expect(sent).toEqual([true, false, true]);
  });
});
