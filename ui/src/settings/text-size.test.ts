import { describe, expect, it } from "vitest";
import { applyTextSizeCommand, textSizeCommand, textSizeOf } from "./text-size";

describe("text sizes", () => {
  it.each([
    [100, 100],
    [94, 90],
    [95, 100],
    [123, 120],
    [0, 90],
    [-40, 90],
    [151, 150],
    [1000, 150],
  ])("takes %j as %j", (percent, size) => {
    expect(textSizeOf(percent)).toBe(size);
  });

  it.each([
    [100, "larger", 110],
    [140, "larger", 150],
    [150, "larger", 150],
    [100, "smaller", 90],
    [90, "smaller", 90],
    [150, "standard", 100],
  ] as const)("from %j, %s gives %j", (current, command, size) => {
    expect(applyTextSizeCommand(current, command)).toBe(size);
  });
});

describe("text size keys", () => {
  const press = (
    key: string,
    code: string,
    mods: Partial<Record<"ctrl" | "meta" | "alt", boolean>>,
  ) =>
    textSizeCommand({
      key,
      code,
      ctrlKey: mods.ctrl ?? false,
      metaKey: mods.meta ?? false,
      altKey: mods.alt ?? false,
    });

  it.each([
    ["Ctrl and =", "=", "Equal", { ctrl: true }, "larger"],
    ["Ctrl, Shift and = (+)", "+", "Equal", { ctrl: true }, "larger"],
    ["Ctrl and the pad's +", "+", "NumpadAdd", { ctrl: true }, "larger"],
    ["Ctrl and -", "-", "Minus", { ctrl: true }, "smaller"],
    ["Ctrl and - on a French keyboard", "-", "Digit6", { ctrl: true }, "smaller"],
    ["Ctrl and 0", "0", "Digit0", { ctrl: true }, "standard"],
    ["Ctrl and à, the French 0", "à", "Digit0", { ctrl: true }, "standard"],
    ["Cmd and =", "=", "Equal", { meta: true }, "larger"],
    ["= alone", "=", "Equal", {}, undefined],
    ["Ctrl, Alt and =", "=", "Equal", { ctrl: true, alt: true }, undefined],
    ["Ctrl and another key", "s", "KeyS", { ctrl: true }, undefined],
  ] as const)("%s", (_case, key, code, mods, command) => {
    expect(press(key, code, mods)).toBe(command);
  });
});
