// The core's argument checks as the fake core makes them: stored documents, arguments, key
// combinations, control bindings and watched variables, refused in the core's own words.

import { controlActions, type ControlAction } from "./control-actions";
import {
  watchedEntryName,
  watchedVariableProblem,
  watchLimits,
  type WatchedVariable,
} from "./sim-link";
import { storedDocuments, type MemberType } from "./stored-documents";

type Args = Record<string, unknown>;

export const logLevels = new Set(["trace", "debug", "info", "warn", "error"]);
export const documentKinds = new Map(
  Object.values(storedDocuments).map((kind) => [kind.key, kind]),
);

function typeOf(value: unknown): MemberType | "other" {
  if (Array.isArray(value)) return "array";
  if (value === null) return "other";
  const type = typeof value;
  return type === "string" || type === "boolean" || type === "number" || type === "object"
    ? type
    : "other";
}

// As the core checks a write: a JSON object whose known members have their types.
export function isStorable(key: string, text: string): boolean {
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch {
    return false;
  }
  if (typeOf(document) !== "object") return false;
  const members = documentKinds.get(key)?.members ?? {};
  return Object.entries(members).every(
    ([name, type]) =>
      !(name in (document as object)) ||
      typeOf((document as Record<string, unknown>)[name]) === type,
  );
}

export function refuse(message: string): never {
  throw new Error(message);
}

export function stringArg(cmd: string, args: Args, name: string): string {
  const value = args[name];
  return typeof value === "string" ? value : refuse(`${cmd}: argument "${name}" must be a string`);
}

export function portArg(args: Args): number {
  const port = args.port;
  if (!Number.isInteger(port) || (port as number) < 1 || (port as number) > 65535)
    refuse('second_screen_start: "port" must be a whole number from 1 to 65535');
  return port as number;
}

function booleanArg(cmd: string, args: Args, name: string): boolean {
  const value = args[name];
  return typeof value === "boolean"
    ? value
    : refuse(`${cmd}: argument "${name}" must be a boolean`);
}

const modifiers = new Set(["Control", "Ctrl", "Primary", "Alt", "Shift", "Super", "Meta", "Mod4"]);
const namedKeys = new Set(
  (
    "space Return Tab BackSpace Delete Insert Home End Page_Up Page_Down Up Down Left Right " +
    "Escape Pause minus equal comma period slash"
  ).split(" "),
);

// The core's key combination: one modifier or more in angle brackets, then one key.
function isAccelerator(text: string): boolean {
  const [, prefix, key] = /^((?:<[^>]*>)*)(.*)$/s.exec(text) ?? [];
  const names = [...prefix.matchAll(/<([^>]*)>/g)].map(([, name]) => name);
  if (names.length === 0 || !names.every((name) => modifiers.has(name)) || key === "") return false;
  if (key.length === 1) return /^[a-z0-9]$/i.test(key);
  const functionKey = /^F([0-9]{1,2})$/.exec(key);
  if (functionKey) return Number(functionKey[1]) >= 1 && Number(functionKey[1]) <= 35;
  return namedKeys.has(key) || /^KP_[0-9]$/.test(key);
}

export interface FakeBinding {
  key: string | null;
  button: { device: string; button: number } | null;
}

export interface FakeControls {
  keys: boolean;
  buttons: boolean;
  bindings: Partial<Record<ControlAction, FakeBinding>>;
}

export function controlAction(cmd: string, name: string, prefix = ""): ControlAction {
  const action = controlActions.find((each) => each === name);
  return action ?? refuse(`${cmd}: ${prefix}unknown action "${name}"`);
}

function bindingArg(action: string, entry: unknown): FakeBinding {
  if (typeof entry !== "object" || entry === null || Array.isArray(entry))
    refuse(`set_controls: binding of "${action}" must be an object`);
  const { key = null, button = null } = entry as Record<string, unknown>;
  if (key !== null && (typeof key !== "string" || !isAccelerator(key)))
    refuse(`set_controls: key of "${action}" is not a key combination with a modifier`);
  if (button === null) return { key, button: null };
  const press = button as Record<string, unknown>;
  const index = press.button;
  if (
    typeof button !== "object" ||
    typeof press.device !== "string" ||
    !Number.isInteger(index) ||
    (index as number) < 0 ||
    (index as number) > 2 ** 31 - 1
  )
    refuse(`set_controls: button of "${action}" must be {device: string, button: integer >= 0}`);
  return { key, button: { device: press.device as string, button: index as number } };
}

export function controlsArg(args: Args): FakeControls {
  const keys = booleanArg("set_controls", args, "keys");
  const buttons = booleanArg("set_controls", args, "buttons");
  const given = args.bindings;
  if (typeof given !== "object" || given === null || Array.isArray(given))
    refuse('set_controls: argument "bindings" must be an object');
  const bindings: Partial<Record<ControlAction, FakeBinding>> = {};
  for (const [name, entry] of Object.entries(given)) {
    bindings[controlAction("set_controls", name)] = bindingArg(name, entry);
  }
  return { keys, buttons, bindings };
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The variables of "watch_variables", refused whole for the first entry the core refuses. */
export function watchedVariablesArg(args: Args): WatchedVariable[] {
  const list = args.variables;
  if (!Array.isArray(list))
    refuse('watch_variables: "variables" must be a list of {"key", "xplane", "msfs"}');
  if (list.length > watchLimits.variables)
    refuse(`watch_variables: more than ${watchLimits.variables} variables`);
  const keys = new Set<unknown>();
  return list.map((entry: unknown, position) => {
    if (!isObject(entry)) refuse(`watch_variables: variable ${position + 1} is not an object`);
    const problem =
      watchedVariableProblem(entry) ?? (keys.has(entry.key) ? "the key is given twice" : undefined);
    if (problem) refuse(`watch_variables: ${watchedEntryName(position, entry)}: ${problem}`);
    keys.add(entry.key);
    return structuredClone(entry) as unknown as WatchedVariable;
  });
}
