import { describe, expect, it } from "vitest";
import { copilotCommand } from "./copilot-keys";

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
