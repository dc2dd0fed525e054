import type { DocumentStorage } from "../bridge/storage";
import { themeKey } from "../bridge/stored-documents";
import { defaultTheme, themeNames, type ThemeName } from "./tokens";

export { themeKey };

/** The root's class while the colours fade into a new theme (base.css), a little longer. */
export const themeFadingClass = "theme-fading";
const fadeMs = 300;

function isThemeName(value: unknown): value is ThemeName {
  return themeNames.includes(value as ThemeName);
}

function readTheme(stored: unknown): ThemeName {
  const theme = (stored as { theme?: unknown } | null)?.theme;
  return isThemeName(theme) ? theme : defaultTheme;
}

/**
 * The colour theme, stored under "fdc:theme". Creating the store applies the saved theme, so the
 * first frame is drawn in it and styled once; the token styles it selects are put in place before
 * (`installTokenStyles`).
 */
export class ThemeStore {
  #theme: ThemeName = $state(defaultTheme);
  #storage: DocumentStorage;
  #doc: Document | undefined;
  #fadeTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(storage: DocumentStorage, doc: Document | undefined = globalThis.document) {
    this.#storage = storage;
    this.#doc = doc;
    this.#theme = readTheme(storage.loadStored(themeKey, {}));
    this.apply();
  }

  get theme(): ThemeName {
    return this.#theme;
  }

  apply(): void {
    this.#doc?.documentElement.setAttribute("data-theme", this.#theme);
  }

  setTheme(name: ThemeName): void {
    if (!isThemeName(name)) return;
    const changed = name !== this.#theme;
    this.#theme = name;
    if (changed) this.#fade();
    this.apply();
    if (changed) this.#storage.saveStored(themeKey, { theme: name });
  }

  // Every element fades its colours only while the theme changes: a fade left on every element
  // would also animate each tick and hover, a repaint of the window per frame.
  #fade(): void {
    const root = this.#doc?.documentElement;
    if (!root) return;
    root.classList.add(themeFadingClass);
    clearTimeout(this.#fadeTimer);
    this.#fadeTimer = setTimeout(() => root.classList.remove(themeFadingClass), fadeMs);
  }

  cycle(): void {
    const next = (themeNames.indexOf(this.#theme) + 1) % themeNames.length;
    this.setTheme(themeNames[next]);
  }
}
