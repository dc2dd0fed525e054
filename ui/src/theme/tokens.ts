import type { IconName } from "./icons";

export const themeNames = ["night", "day", "nvg"] as const;
export type ThemeName = (typeof themeNames)[number];

export const defaultTheme: ThemeName = "night";

/** The icon of each theme, on its choice and on the menu's button while it is the theme. */
export const themeIcons: Record<ThemeName, IconName> = { day: "sun", night: "moon", nvg: "eye" };

/** Labels shown on the theme selector and inserted into `theme.title`; never translated. */
export const themeLabels: Record<ThemeName, string> = { day: "Day", night: "Night", nvg: "NVG" };

/** What the engine draws its own parts in (native controls, their menus): dark under a dark theme. */
export const themeColorSchemes: Record<ThemeName, "dark" | "light"> = {
  night: "dark",
  day: "light",
  nvg: "dark",
};

export const tokenNames = [
  "bg",
  "panel",
  "panel-2",
  "border",
  "text",
  "text-dim",
  "accent",
  "info",
  "ok",
  "caution",
  "danger",
] as const;
export type TokenName = (typeof tokenNames)[number];

export const themeTokens: Record<ThemeName, Record<TokenName, string>> = {
  night: {
    bg: "#090d15",
    panel: "#111925",
    "panel-2": "#1a2535",
    border: "#26374b",
    text: "#e6edf5",
    "text-dim": "#7d8ea6",
    accent: "#22d3ee",
    info: "#60a5fa",
    ok: "#35d07f",
    caution: "#f5a524",
    danger: "#f2495c",
  },
  day: {
    bg: "#e9eef3",
    panel: "#fff",
    "panel-2": "#f1f5f9",
    border: "#d3dde8",
    text: "#14202c",
    "text-dim": "#56697c",
    accent: "#0891b2",
    info: "#2563eb",
    ok: "#109a4c",
    caution: "#b56b00",
    danger: "#d62839",
  },
  nvg: {
    bg: "#080000",
    panel: "#170202",
    "panel-2": "#240505",
    border: "#520f0f",
    text: "#ff4a3d",
    "text-dim": "#a83128",
    accent: "#ff6a5a",
    info: "#ff9478",
    ok: "#ff5347",
    caution: "#ff8352",
    danger: "#ff2417",
  },
};

/** Every token also exists mixed with transparency at these percentages, as `--token-NN`. */
export const mixPercentages = [5, 10, 15, 20, 25, 30, 40, 50, 60] as const;
