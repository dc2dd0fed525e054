import { addMessages, format, init, locale } from "svelte-i18n";
import { get } from "svelte/store";
import { en, type Messages } from "./messages-en";
import { fr } from "./messages-fr";

export const fallbackLanguage = "en";
export const catalogueLanguages = { en, fr } satisfies Record<string, Messages>;

type KeysOf<T> = {
  [K in keyof T & string]: T[K] extends string ? K : `${K}.${KeysOf<T[K]>}`;
}[keyof T & string];

/** A dotted catalogue key such as "checklist.copilotMode". */
export type MessageKey = KeysOf<Messages>;

export type MessageValues = Record<string, string | number>;

let registered = false;

function registerLanguages(): void {
  if (registered) return;
  registered = true;
  for (const [code, messages] of Object.entries(catalogueLanguages)) addMessages(code, messages);
  init({ fallbackLocale: fallbackLanguage, initialLocale: fallbackLanguage });
}

/**
 * The interface's texts in the current language. Templates may use svelte-i18n's `$_` directly;
 * `language` and `text` serve runes code and views that format other things by language.
 */
export class Catalogue {
  #language = $state(fallbackLanguage);

  constructor() {
    registerLanguages();
  }

  /** The code last set, even one without texts of its own (its lookups fall back to English). */
  get language(): string {
    return this.#language;
  }

  setLanguage(code: string): void {
    this.#language = code;
    locale.set(code);
  }

  text(key: MessageKey, values?: MessageValues): string {
    return get(format)(key, { locale: this.#language, values });
  }
}

export const catalogue = new Catalogue();
