import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DismissStack } from "./dismiss-stack";

let stack: DismissStack;

function element(tag: string, parent: Element = document.body): HTMLElement {
  const made = document.createElement(tag);
  if (tag === "div") made.tabIndex = -1;
  parent.append(made);
  return made;
}

const escape = (key = "Escape") =>
  new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });

beforeEach(() => {
  document.body.replaceChildren();
  stack = new DismissStack(document);
});

describe("Escape", () => {
  it("closes the latest entry only, then the one beneath", () => {
    const closed: string[] = [];
    stack.open(() => closed.push("menu"));
    const closeDialog = stack.open(() => closed.push("dialog"));
    expect(stack.keyDown(escape())).toBe(true);
    expect(closed).toEqual(["dialog"]);
    closeDialog();
    stack.keyDown(escape());
    expect(closed).toEqual(["dialog", "menu"]);
  });

  it.each([
    ["another key", { key: "Enter", isComposing: false }],
    ["an Escape that ends a composition", { key: "Escape", isComposing: true }],
  ])("passes %s through", (_case, press) => {
    const close = vi.fn();
    stack.open(close);
    expect(stack.keyDown(press)).toBe(false);
    expect(close).not.toHaveBeenCalled();
  });

  it("passes through when nothing is open", () => {
    expect(stack.keyDown(escape())).toBe(false);
  });
});

describe("on the window", () => {
  let remove: () => void;
  afterEach(() => remove());

  it("keeps an Escape that closed something from every other key handler", () => {
    const beneath = vi.fn();
    window.addEventListener("keydown", beneath);
    remove = stack.install(window);
    const release = stack.open(() => release());

    const taken = escape();
    document.body.dispatchEvent(taken);
    expect(taken.defaultPrevented).toBe(true);
    expect(beneath).not.toHaveBeenCalled();

    document.body.dispatchEvent(escape());
    expect(beneath).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", beneath);
  });
});

describe("the focus", () => {
  it("goes back to the opener when the focus went with the closed panel", () => {
    const opener = element("button");
    opener.focus();
    const panel = element("div");
    const release = stack.open(() => {}, panel);
    element("input", panel).focus();
    panel.remove();
    release();
    expect(document.activeElement).toBe(opener);
  });

  it("stays where the pilot put it outside the panel", () => {
    element("button").focus();
    const panel = element("div");
    const release = stack.open(() => {}, panel);
    const elsewhere = element("input");
    elsewhere.focus();
    release();
    expect(document.activeElement).toBe(elsewhere);
  });

  it("goes back to the menu's opener for a dialog opened from inside the menu", () => {
    const menuButton = element("button");
    menuButton.focus();
    const menu = element("div");
    const releaseMenu = stack.open(() => {}, menu);
    element("button", menu).focus();

    const dialog = element("div");
    const releaseDialog = stack.open(() => {}, dialog);
    menu.remove();
    releaseMenu();
    dialog.focus();
    dialog.remove();
    releaseDialog();
    expect(document.activeElement).toBe(menuButton);
  });

  it("is left alone when the opener is gone", () => {
    const opener = element("button");
    opener.focus();
    const panel = element("div");
    const release = stack.open(() => {}, panel);
    panel.focus();
    opener.remove();
    panel.remove();
    release();
    expect(document.activeElement).toBe(document.body);
  });
});
