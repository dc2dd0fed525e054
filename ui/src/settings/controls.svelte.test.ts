import { describe, expect, it } from "vitest";
import { EventHub } from "../bridge/bridge";
import {
  acceleratorOf,
  controlSettingsOf,
  defaultControls,
  type ControlAction,
} from "./control-settings";
import { ControlsStore } from "./controls.svelte";

/** A core that answers set_controls as the window's does, or refuses what it is told to. */
function desktop(answer: (cmd: string) => unknown = () => null, mainScreen = true) {
  const hub = new EventHub();
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const bridge = {
    invoke: async <T>(cmd: string, args: Record<string, unknown> = {}) => {
      calls.push({ cmd, args });
      const value = answer(cmd);
      if (value instanceof Error) throw value;
      return value as T;
    },
    listen: hub.listen.bind(hub),
  };
  const settings = { controls: defaultControls };
  const store = new ControlsStore(bridge, settings, mainScreen);
  return { hub, calls, settings, store };
}

const grabbed = (unavailable: string | null, refused: string[] = []) => ({
  keys: { active: unavailable === null, unavailable, refused },
  buttons: { active: false },
});

describe("ControlsStore", () => {
  it("sends the stored bindings at start-up, off by default", async () => {
    const { calls, store } = desktop(() => grabbed(null));
    store.start();
    await Promise.resolve();
    expect(calls).toEqual([{ cmd: "set_controls", args: defaultControls }]);
  });

  it("shows why keys cannot be grabbed, and which ones another program holds", async () => {
    const wayland = desktop(() => grabbed("not-x11"));
    await wayland.store.apply();
    expect(wayland.store.unavailable).toBe("not-x11");

    const taken = desktop(() => grabbed(null, ["<Control><Alt>space"]));
    await taken.store.apply();
    expect([taken.store.unavailable, taken.store.refused]).toEqual([null, ["<Control><Alt>space"]]);
  });

  it("is not offered where the core has no such commands", async () => {
    const { store } = desktop(() => new Error('unknown command "set_controls"'));
    await store.apply();
    expect([store.offered, store.error]).toEqual([false, ""]);
  });

  it("stores a captured button, taking it from the action that had it", async () => {
    const { hub, calls, settings, store } = desktop();
    settings.controls = controlSettingsOf({
      bindings: { "next-phase": { key: null, button: { device: "Yoke", button: 3 } } },
    });
    store.start();
    await store.capture("tick-item");
    expect(store.capturing).toBe("tick-item");
    expect(calls.at(-1)).toEqual({ cmd: "start_control_capture", args: { action: "tick-item" } });

    hub.emit("control-captured", { action: "tick-item", device: "Yoke", button: 3 });
    expect(store.capturing).toBeNull();
    expect(settings.controls.bindings["tick-item"].button).toEqual({ device: "Yoke", button: 3 });
    expect(settings.controls.bindings["next-phase"].button).toBeNull();
  });

  it("clears a button and changes a key, telling the core each time", () => {
    const { calls, settings, store } = desktop();
    settings.controls = controlSettingsOf({
      bindings: { "next-item": { key: null, button: { device: "Stick", button: 0 } } },
    });
    store.clearButton("next-item");
    store.setKey("next-item", "<Alt>F5");
    expect(settings.controls.bindings["next-item"]).toEqual({ key: "<Alt>F5", button: null });
    expect(calls.map((call) => call.cmd)).toEqual(["set_controls", "set_controls"]);
  });

  it("says when no controller is found, and stops the capture", async () => {
    const { hub, calls, store } = desktop();
    store.start();
    await store.capture("next-item");
    hub.emit("control-capture-failed", { action: "next-phase", reason: "unplugged" });
    expect([store.capturing, store.noController]).toEqual(["next-item", null]);

    hub.emit("control-capture-failed", { action: "next-item", reason: "no-controller" });
    expect([store.capturing, store.noController]).toEqual([null, "next-item"]);
    expect(calls.at(-1)).toEqual({ cmd: "stop_control_capture", args: {} });

    await store.capture("next-item");
    expect([store.capturing, store.noController]).toEqual(["next-item", null]);
  });

  it("hands each valid action to the checklist, on the desktop's page only", () => {
    const main = desktop();
    const seen: ControlAction[] = [];
    main.store.onAction((action) => seen.push(action));
    main.hub.emit("control-action", { action: "next-phase" });
    main.hub.emit("control-action", { action: "eject" });
    main.hub.emit("control-action", null);
    expect(seen).toEqual(["next-phase"]);

    const second = desktop(() => null, false);
    second.store.onAction((action) => seen.push(action));
    second.store.start();
    second.hub.emit("control-action", { action: "tick-item" });
    expect([seen, second.calls, second.store.offered]).toEqual([["next-phase"], [], false]);
  });
});

describe("control settings", () => {
  const press = (code: string, mods: Partial<Record<"ctrl" | "alt" | "shift" | "meta", true>>) => ({
    code,
    ctrlKey: !!mods.ctrl,
    altKey: !!mods.alt,
    shiftKey: !!mods.shift,
    metaKey: !!mods.meta,
  });

  it.each([
    ["Ctrl+Alt+Space", press("Space", { ctrl: true, alt: true }), "<Control><Alt>space"],
    ["Shift+F5", press("F5", { shift: true }), "<Shift>F5"],
    ["Alt+K", press("KeyK", { alt: true }), "<Alt>k"],
    ["Ctrl+numpad 4", press("Numpad4", { ctrl: true }), "<Control>KP_4"],
    [
      "Ctrl+Alt+Shift+F5",
      press("F5", { ctrl: true, alt: true, shift: true }),
      "<Control><Alt><Shift>F5",
    ],
    [
      "Ctrl+Alt+Shift+Space",
      press("Space", { ctrl: true, alt: true, shift: true }),
      "<Control><Alt><Shift>space",
    ],
    [
      "Ctrl+Shift+K: Shift makes another character",
      press("KeyK", { ctrl: true, shift: true }),
      undefined,
    ],
    ["Alt+Shift+1", press("Digit1", { alt: true, shift: true }), undefined],
    ["a bare key", press("KeyK", {}), undefined],
    ["a modifier alone", press("ControlLeft", { ctrl: true }), undefined],
    ["a key the core does not take", press("IntlBackslash", { alt: true }), undefined],
  ])("%s gives %s", (_, keys, expected) => {
    expect(acceleratorOf(keys)).toBe(expected);
  });

  const former = {
    "tick-item": "<Control><Alt>space",
    "next-item": "<Control><Alt>Down",
    "previous-item": "<Control><Alt>Up",
    "next-phase": "<Control><Alt>Right",
  };
  const stored = (keys: boolean, change: Partial<typeof former> = {}) => ({
    keys,
    buttons: true,
    bindings: Object.fromEntries(
      Object.entries({ ...former, ...change }).map(([action, key]) => [
        action,
        { key, button: action === "tick-item" ? { device: "Yoke", button: 1 } : null },
      ]),
    ),
  });
  const keysOf = (settings: ReturnType<typeof controlSettingsOf>) =>
    Object.values(settings.bindings).map((binding) => binding.key);

  it.each([
    ["never turned on, all former defaults: the new defaults", stored(false), "new"],
    ["turned on: the pilot's", stored(true), "stored"],
    ["one key changed: the pilot's", stored(false, { "next-item": "<Alt>F5" }), "stored"],
    ["one key cleared: the pilot's", stored(false, { "next-item": null as never }), "stored"],
  ])("keys stored before the defaults changed, %s", (_, raw, expected) => {
    const read = controlSettingsOf(raw);
    const storedKeys = Object.values(raw.bindings).map((binding) => binding.key);
    expect(keysOf(read)).toEqual(
      expected === "new"
        ? keysOf(defaultControls as ReturnType<typeof controlSettingsOf>)
        : storedKeys,
    );
    expect(read.bindings["tick-item"].button).toEqual({ device: "Yoke", button: 1 });
  });

  it("mends what is not of its form from the defaults", () => {
    const read = controlSettingsOf({
      keys: "yes",
      buttons: true,
      bindings: {
        "tick-item": { key: 5, button: { device: "Yoke", button: -1 } },
        "next-item": { key: null, button: { device: "Yoke", button: 2 } },
        "next-phase": "F1",
      },
    });
    expect(read).toEqual({
      keys: false,
      buttons: true,
      bindings: {
        "tick-item": defaultControls.bindings["tick-item"],
        "next-item": { key: null, button: { device: "Yoke", button: 2 } },
        "previous-item": defaultControls.bindings["previous-item"],
        "next-phase": defaultControls.bindings["next-phase"],
      },
    });
  });
});
