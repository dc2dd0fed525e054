import {
  defaultTheme,
  mixPercentages,
  themeColorSchemes,
  themeTokens,
  tokenNames,
  type ThemeName,
} from "./tokens";

export const tokenStyleId = "quilmora-theme-tokens";

function declarations(entries: [string, string][]): string {
  return entries.map(([name, value]) => `  --${name}: ${value};`).join("\n");
}

function themeRule(theme: ThemeName): string {
  const selector = `:root[data-theme="${theme}"]`;
  // The default theme also answers for a root without the attribute, before any theme is applied.
  const selectors = theme === defaultTheme ? `:root,\n${selector}` : selector;
  const tokens = `${selectors} {\n${declarations(Object.entries(themeTokens[theme]))}\n}`;
  // The controls' scheme is set on the body, not the root: a dark root makes the engine lay its
  // own dark grey under the page, over the colour the window shows until the first frame.
  const bodies = selectors.replaceAll(",\n", " body,\n") + " body";
  return `${tokens}\n\n${bodies} {\n  color-scheme: ${themeColorSchemes[theme]};\n}`;
}

function mixRule(mix: (token: string, percent: number) => string): string {
  const entries = tokenNames.flatMap((token) =>
    mixPercentages.map((percent): [string, string] => [`${token}-${percent}`, mix(token, percent)]),
  );
  return `:root {\n${declarations(entries)}\n}`;
}

/**
 * The colour tokens of every theme as custom properties on the root element, chosen by its
 * `data-theme` attribute, and their transparent mixes: perceptual where the engine can mix colours,
 * else the plain token.
 */
export function tokenStyleSheet(): string {
  const plain = mixRule((token) => `var(--${token})`);
  const mixed = mixRule(
    (token, percent) => `color-mix(in oklab, var(--${token}) ${percent}%, transparent)`,
  );
  return [
    ...Object.keys(themeTokens).map((theme) => themeRule(theme as ThemeName)),
    plain,
    `@supports (color: color-mix(in oklab, red 50%, transparent)) {\n${mixed}\n}`,
  ].join("\n\n");
}

/** Puts the token styles into the document once, ahead of every other stylesheet. */
export function installTokenStyles(doc: Document): void {
  if (doc.getElementById(tokenStyleId)) return;
  const style = doc.createElement("style");
  style.id = tokenStyleId;
  style.textContent = tokenStyleSheet();
  doc.head.prepend(style);
}
