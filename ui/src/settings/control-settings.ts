// Desktop-wide keys and controller buttons that work the checklist while the simulator has the
// keyboard focus: what the pilot bound, as stored with the settings and sent to the core.

import { controlActions, type ControlAction } from "../bridge/control-actions";
import { isRecord } from "../engine/profile";

export { controlActions, type ControlAction } from "../bridge/control-actions";

export interface ControllerButton {
  /** The name the device reports, so the same button on another stick does nothing. */
  device: string;
  button: number;
}

export interface ActionBinding {
  /** A key combination in the core's form, "<Control><Alt>space". */
  key: string | null;
  button: ControllerButton | null;
}

export interface ControlSettings {
  keys: boolean;
  buttons: boolean;
  bindings: Readonly<Record<ControlAction, ActionBinding>>;
}

/**
 * Ctrl+Alt+Shift with F5 to F8, side by side: tick, previous item, next item, next phase. The
 * common desktops keep Ctrl+Alt and Ctrl+Alt+Shift with arrows and paging keys for workspaces and
 * shutting down, Ctrl+Alt with letters for their own tools, Ctrl+Alt with F-keys for the text
 * consoles (with Shift they stay plain F-keys), and Ctrl+Alt on Windows is AltGr, which types
 * characters; simulators rarely bind three modifiers.
 */
export const defaultControls: Readonly<ControlSettings> = {
  keys: false,
  buttons: false,
  bindings: {
    "tick-item": { key: "<Control><Alt><Shift>F5", button: null },
    "next-item": { key: "<Control><Alt><Shift>F7", button: null },
    "previous-item": { key: "<Control><Alt><Shift>F6", button: null },
    "next-phase": { key: "<Control><Alt><Shift>F8", button: null },
  },
};

/** The keys earlier versions offered: Ctrl+Alt with arrows, the desktops' workspace keys. */
const formerDefaultKeys: Readonly<Record<ControlAction, string>> = {
  "tick-item": "<Control><Alt>space",
  "next-item": "<Control><Alt>Down",
  "previous-item": "<Control><Alt>Up",
  "next-phase": "<Control><Alt>Right",
};

export function isControlAction(value: unknown): value is ControlAction {
  return controlActions.includes(value as ControlAction);
}

export function buttonOf(value: unknown): ControllerButton | null {
  return isRecord(value) &&
    typeof value.device === "string" &&
    Number.isInteger(value.button) &&
    (value.button as number) >= 0
    ? { device: value.device, button: value.button as number }
    : null;
}

/** The stored value, each part that is not of its form taken from the defaults. */
export function controlSettingsOf(
  stored: unknown,
  d: Readonly<ControlSettings> = defaultControls,
): ControlSettings {
  const raw = isRecord(stored) ? stored : {};
  const bindings = isRecord(raw.bindings) ? raw.bindings : {};
  const bindingOf = (action: ControlAction): ActionBinding => {
    const entry = bindings[action];
    if (!isRecord(entry)) return d.bindings[action];
    return {
      key: typeof entry.key === "string" || entry.key === null ? entry.key : d.bindings[action].key,
      button: buttonOf(entry.button),
    };
  };
  const read: ControlSettings = {
    keys: typeof raw.keys === "boolean" ? raw.keys : d.keys,
    buttons: typeof raw.buttons === "boolean" ? raw.buttons : d.buttons,
    bindings: Object.fromEntries(controlActions.map((a) => [a, bindingOf(a)])) as Record<
      ControlAction,
      ActionBinding
    >,
  };
  return keptFormerDefaults(read) ? withDefaultKeys(read, d) : read;
}

// Every settings file holds the keys, chosen or not. Keys never turned on and all still the
// former defaults were never the pilot's choice; any other stored keys are.
function keptFormerDefaults({ keys, bindings }: ControlSettings): boolean {
  return !keys && controlActions.every((a) => bindings[a].key === formerDefaultKeys[a]);
}

function withDefaultKeys(settings: ControlSettings, d: Readonly<ControlSettings>): ControlSettings {
  const bindings = Object.fromEntries(
    controlActions.map((a) => [a, { ...settings.bindings[a], key: d.bindings[a].key }]),
  ) as Record<ControlAction, ActionBinding>;
  return { ...settings, bindings };
}

const modifierNames: readonly [keyof KeyboardEventInit & string, string][] = [
  ["ctrlKey", "Control"],
  ["altKey", "Alt"],
  ["shiftKey", "Shift"],
  ["metaKey", "Super"],
];

const namedKeys: Readonly<Record<string, string>> = {
  Space: "space",
  Enter: "Return",
  Tab: "Tab",
  Backspace: "BackSpace",
  Delete: "Delete",
  Insert: "Insert",
  Home: "Home",
  End: "End",
  PageUp: "Page_Up",
  PageDown: "Page_Down",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
  Pause: "Pause",
  Minus: "minus",
  Equal: "equal",
  Comma: "comma",
  Period: "period",
  Slash: "slash",
};

// Keys that Shift turns into another character: a desktop-wide grab of them with Shift is
// taken but never reported, so they are not offered with it.
const shiftedCharacter = /^(Key[A-Z]|Digit[0-9]|Numpad[0-9]|Minus|Equal|Comma|Period|Slash)$/;

/**
 * The combination a key press in the page names, in the core's form; undefined for a press of a
 * modifier alone, a key the core does not take, a character key with Shift, or a key without a
 * modifier (grabbed for the whole desktop, a bare key would be taken from the simulator).
 */
export function acceleratorOf(press: {
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}): string | undefined {
  const modifiers = modifierNames.filter(([flag]) => press[flag as keyof typeof press]);
  if (modifiers.length === 0) return undefined;
  const { code } = press;
  if (press.shiftKey && shiftedCharacter.test(code)) return undefined;
  let key: string | undefined = namedKeys[code];
  if (/^Key[A-Z]$/.test(code)) key = code.slice(3).toLowerCase();
  else if (/^Digit[0-9]$/.test(code)) key = code.slice(5);
  else if (/^Numpad[0-9]$/.test(code)) key = `KP_${code.slice(6)}`;
  else if (/^F([1-9]|[12][0-9]|3[0-5])$/.test(code)) key = code;
  if (key === undefined) return undefined;
  return modifiers.map(([, name]) => `<${name}>`).join("") + key;
}

/** "<Control><Alt>space" as a person reads it: "Ctrl+Alt+Space". */
export function acceleratorLabel(accelerator: string): string {
  const parts = [...accelerator.matchAll(/<([^>]+)>/g)].map(([, m]) =>
    m === "Control" ? "Ctrl" : m,
  );
  const key = accelerator.replace(/<[^>]+>/g, "");
  return [...parts, key.charAt(0).toUpperCase() + key.slice(1).replace("_", " ")].join("+");
}
