import { describe, expect, it } from "vitest";
import { controlCommand, copilotCommand } from "./copilot-keys";

function focused(html: string): Element {
  const host = document.createElement("div");
  host.innerHTML = html;
  const element = host.firstElementChild!;
  return element.querySelector("button") ?? element;
}

describe("copilot keys", () => {
  it.each([
    ["Space", "toggle"],
    ["ArrowDown", "down"],
    ["ArrowUp", "up"],
    ["ArrowRight", "nextPhase"],
    ["ArrowLeft", "previousPhase"],
    ["Enter", undefined],
    ["KeyJ", undefined],
  ])("%s gives %s", (code, command) => {
    expect(copilotCommand({ code }, true, document.body)).toBe(command);
  });

  it("does nothing with copilot mode off", () => {
    expect(copilotCommand({ code: "Space" }, false, null)).toBeUndefined();
  });

  it.each([
    ['<input type="text">', true],
    ['<input type="search">', true],
    ['<input type="checkbox">', true],
    ['<input type="range">', true],
    ['<input type="file">', true],
    ["<textarea></textarea>", true],
    ['<div contenteditable="true"></div>', true],
    ["<select><option>a</option></select>", false],
    ["<button>b</button>", false],
    ['<div aria-modal="true"><button>b</button></div>', true],
    ["<div></div>", false],
  ])("focus on %s keeps the keys: %s", (html, keeps) => {
    expect(copilotCommand({ code: "Space" }, true, focused(html)) === undefined).toBe(keeps);
  });
});

describe("desktop-wide keys and controller buttons", () => {
  it.each([
    ["tick-item", "toggle"],
    ["next-item", "down"],
    ["previous-item", "up"],
    ["next-phase", "nextPhase"],
  ] as const)("%s acts as the checklist's %s key", (action, command) => {
    expect(controlCommand(action, true, null)).toBe(command);
    expect(copilotCommand({ code: "x" }, true, null)).toBeUndefined();
  });

  it("acts only when the checklist's own key would", () => {
    expect(controlCommand("tick-item", false, null)).toBeUndefined();
    expect(controlCommand("tick-item", true, focused("<input>"))).toBeUndefined();
    expect(controlCommand("tick-item", true, focused("<button>Go</button>"))).toBe("toggle");
  });
});
