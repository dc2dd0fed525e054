// The desktop's global keys and controller buttons: sends the stored bindings to the core, shows
// what took effect (or why keys cannot be grabbed in this session), captures the next pressed
// button for an action (or says that no controller is connected), and hands the core's
// "control-action" events to the checklist.

import type { Bridge } from "../bridge/bridge";
import { isRecord } from "../engine/profile";
import {
  buttonOf,
  isControlAction,
  type ActionBinding,
  type ControlAction,
  type ControlSettings,
} from "./control-settings";

export interface ControlsHolder {
  controls: ControlSettings;
}

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class ControlsStore {
  #bridge: Pick<Bridge, "invoke" | "listen">;
  #settings: ControlsHolder;
  #mainScreen: boolean;
  /** False where the core has no desktop keys or controllers (no window of its own). */
  #offered = $state(true);
  /** The core's reason why keys cannot be grabbed at all, e.g. "not-x11". */
  #unavailable = $state<string | null>(null);
  /** Combinations another program holds. */
  #refused = $state.raw<string[]>([]);
  #capturing = $state<ControlAction | null>(null);
  /** The action whose capture ended because no controller is connected. */
  #noController = $state<ControlAction | null>(null);
  #error = $state("");

  constructor(
    bridge: Pick<Bridge, "invoke" | "listen">,
    settings: ControlsHolder,
    mainScreen = true,
  ) {
    this.#bridge = bridge;
    this.#settings = settings;
    this.#mainScreen = mainScreen;
  }

  get offered() {
    return this.#offered && this.#mainScreen;
  }
  get unavailable() {
    return this.#unavailable;
  }
  get refused() {
    return this.#refused;
  }
  get capturing() {
    return this.#capturing;
  }
  get noController() {
    return this.#noController;
  }
  get error() {
    return this.#error;
  }

  /** Sends the stored bindings and follows captures; returns the stop function. */
  start(): () => void {
    if (!this.#mainScreen) return () => {};
    const stops = [
      this.#bridge.listen("control-captured", (payload) => this.#captured(payload)),
      this.#bridge.listen("control-capture-failed", (payload) => this.#captureFailed(payload)),
    ];
    void this.apply();
    return () => stops.forEach((stop) => stop());
  }

  /**
   * Runs `perform` for each action the core reports. Only the desktop's own page acts: a second
   * screen doing the same would step its own cursor and tick twice.
   */
  onAction(perform: (action: ControlAction) => void): () => void {
    if (!this.#mainScreen) return () => {};
    return this.#bridge.listen("control-action", (payload) => {
      if (isRecord(payload) && isControlAction(payload.action)) perform(payload.action);
    });
  }

  setKeys(on: boolean): void {
    this.#change({ ...this.#settings.controls, keys: on });
  }

  setButtons(on: boolean): void {
    this.#change({ ...this.#settings.controls, buttons: on });
  }

  setKey(action: ControlAction, key: string | null): void {
    this.#bind(action, { key });
  }

  clearButton(action: ControlAction): void {
    this.#bind(action, { button: null });
  }

  async capture(action: ControlAction): Promise<void> {
    this.#capturing = action;
    this.#noController = null;
    await this.#call("start_control_capture", { action });
  }

  async cancelCapture(): Promise<void> {
    this.#capturing = null;
    await this.#call("stop_control_capture", {});
  }

  async apply(): Promise<void> {
    const { keys, buttons, bindings } = this.#settings.controls;
    const answer = await this.#call("set_controls", { keys, buttons, bindings });
    if (!isRecord(answer) || !isRecord(answer.keys)) return;
    this.#unavailable =
      typeof answer.keys.unavailable === "string" ? answer.keys.unavailable : null;
    this.#refused = Array.isArray(answer.keys.refused)
      ? answer.keys.refused.filter((key): key is string => typeof key === "string")
      : [];
  }

  #bind(action: ControlAction, change: Partial<ActionBinding>): void {
    const current = this.#settings.controls;
    this.#change({
      ...current,
      bindings: { ...current.bindings, [action]: { ...current.bindings[action], ...change } },
    });
  }

  #change(next: ControlSettings): void {
    this.#settings.controls = next;
    void this.apply();
  }

  // The core bound the button already; the page stores it, and takes it from any other action
  // as the core did.
  #captured(payload: unknown): void {
    if (!isRecord(payload) || !isControlAction(payload.action)) return;
    const button = buttonOf(payload);
    if (!button) return;
    const current = this.#settings.controls;
    const bindings = Object.fromEntries(
      Object.entries(current.bindings).map(([action, binding]) => [
        action,
        action === payload.action
          ? { ...binding, button }
          : binding.button?.device === button.device && binding.button.button === button.button
            ? { ...binding, button: null }
            : binding,
      ]),
    ) as ControlSettings["bindings"];
    this.#capturing = null;
    this.#settings.controls = { ...current, bindings };
  }

  // The core ended the capture; stopping it as well lets the core close the devices it opened
  // for it.
  #captureFailed(payload: unknown): void {
    if (!isRecord(payload) || !isControlAction(payload.action)) return;
    if (payload.reason !== "no-controller") return;
    if (this.#capturing === payload.action) this.#capturing = null;
    this.#noController = payload.action;
    void this.#call("stop_control_capture", {});
  }

  async #call(command: string, args: Record<string, unknown>): Promise<unknown> {
    try {
      const value = await this.#bridge.invoke(command, args);
      this.#error = "";
      return value;
    } catch (error) {
      const reason = reasonOf(error);
      // The core of a build without a window (Windows, headless) has no such commands.
      if (reason.startsWith("unknown command")) this.#offered = false;
      else this.#error = reason;
      return undefined;
    }
  }
}
