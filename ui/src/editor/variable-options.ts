// The entries of a rule's variable drop-down: the seventeen standard variables by their names
// and units, then the profile's own by label (or key) and unit.

import { catalogue } from "../catalogue/catalogue.svelte";
import { stateVariables, type ProfileVariable } from "../engine/profile";

export interface VariableOption {
  key: string;
  text: string;
}

export interface VariableOptions {
  standard: VariableOption[];
  own: VariableOption[];
}

export function ownVariableText({ key, label, unit }: ProfileVariable): string {
  const name = label || key;
  return unit ? catalogue.text("editor.variableWithUnit", { name, unit }) : name;
}

/** The key and the addresses, as the variables' list shows them under the name. */
export function variableDetail({ key, xplane, msfs }: ProfileVariable): string {
  const parts = [key];
  if (xplane) parts.push(`X-Plane ${xplane}`);
  if (msfs) parts.push(`MSFS ${msfs}`);
  return parts.join(" · ");
}

/** Reads the catalogue, so a reactive caller follows the language. */
export function variableOptions(own: readonly ProfileVariable[] = []): VariableOptions {
  return {
    standard: stateVariables.map((key) => ({
      key,
      text: catalogue.text(`editor.variableNames.${key}`),
    })),
    own: own.map((variable) => ({ key: variable.key, text: ownVariableText(variable) })),
  };
}

export function offers(options: VariableOptions, variable: string | undefined): variable is string {
  return [...options.standard, ...options.own].some((option) => option.key === variable);
}
