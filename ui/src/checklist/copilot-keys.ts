// The checklist view's keyboard in copilot mode: which physical keys it takes, and when the
// focused control keeps its keys instead.

import type { ControlAction } from "../settings/control-settings";

export type CopilotCommand = "toggle" | "down" | "up" | "nextPhase" | "previousPhase";

const commandsByCode: Readonly<Record<string, CopilotCommand>> = {
  Space: "toggle",
  ArrowDown: "down",
  ArrowUp: "up",
  ArrowRight: "nextPhase",
  ArrowLeft: "previousPhase",
};

/**
 * Text fields, check boxes, sliders and file choosers are all inputs, and with multi-line fields
 * they need these keys themselves; drop-down lists and buttons do not stop the checklist. A modal
 * dialog covers the checklist, so its buttons keep their keys too.
 */
export function focusKeepsKeys(focused: Element | null): boolean {
  if (!focused) return false;
  const tag = focused.tagName.toLowerCase();
  const editable =
    tag === "input" || tag === "textarea" || (focused as HTMLElement).isContentEditable;
  return editable || focused.closest('[aria-modal="true"]') !== null;
}

export interface KeyPress {
  code: string;
}

/** The command a key press gives, or undefined when the key passes through untouched. */
export function copilotCommand(
  press: KeyPress,
  copilotEnabled: boolean,
  focused: Element | null,
): CopilotCommand | undefined {
  if (!copilotEnabled || focusKeepsKeys(focused)) return undefined;
  return Object.hasOwn(commandsByCode, press.code) ? commandsByCode[press.code] : undefined;
}

const commandsByAction: Readonly<Record<ControlAction, CopilotCommand>> = {
  "tick-item": "toggle",
  "next-item": "down",
  "previous-item": "up",
  "next-phase": "nextPhase",
};

/**
 * The command a desktop-wide key or controller button gives: the same as the checklist's own key
 * for it, under the same conditions.
 */
export function controlCommand(
  action: ControlAction,
  copilotEnabled: boolean,
  focused: Element | null,
): CopilotCommand | undefined {
  if (!copilotEnabled || focusKeepsKeys(focused)) return undefined;
  return commandsByAction[action];
}
