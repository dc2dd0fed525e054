// The interface's text size: a percentage of the standard size, set from the settings menu or
// with Ctrl and =, - or 0, and applied as the page's root font size (every text is sized in rem).

export const textSizes = { min: 90, max: 150, step: 10, standard: 100 } as const;

/** The nearest size the menu offers. */
export function textSizeOf(percent: number): number {
  const stepped = Math.round(percent / textSizes.step) * textSizes.step;
  return Math.min(textSizes.max, Math.max(textSizes.min, stepped));
}

export type TextSizeCommand = "larger" | "smaller" | "standard";

export interface TextSizeKeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}

// By the character where the layout has it (= and + share a key), by the key's place where it
// does not (0 is à on a French keyboard), and on the number pad.
const commandsByKey: Readonly<Record<string, TextSizeCommand>> = {
  "=": "larger",
  "+": "larger",
  "-": "smaller",
  "0": "standard",
};
const commandsByCode: Readonly<Record<string, TextSizeCommand>> = {
  Equal: "larger",
  NumpadAdd: "larger",
  Minus: "smaller",
  NumpadSubtract: "smaller",
  Digit0: "standard",
  Numpad0: "standard",
};

/** The command of a key press, or undefined when it is not one of the text size keys. */
export function textSizeCommand(press: TextSizeKeyPress): TextSizeCommand | undefined {
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return undefined;
  if (Object.hasOwn(commandsByKey, press.key)) return commandsByKey[press.key];
  return Object.hasOwn(commandsByCode, press.code) ? commandsByCode[press.code] : undefined;
}

export function applyTextSizeCommand(current: number, command: TextSizeCommand): number {
  if (command === "standard") return textSizes.standard;
  return textSizeOf(current + (command === "larger" ? textSizes.step : -textSizes.step));
}
