import { describe, expect, it } from "vitest";
import type { ChecklistItem } from "../engine/profile";
import type { Row } from "./rows";
import { keepUnchangedRows } from "./stable-rows";

const item = (id: string): ChecklistItem => ({ id, label: id, action: "" });
const row = (of: ChecklistItem, checked: boolean): Row => ({
  item: of,
  rawAuto: checked,
  checked,
  auto: checked,
  source: checked ? "sim" : "none",
});

describe("keepUnchangedRows", () => {
  it("keeps the objects of rows that did not change and takes the new ones of those that did", () => {
    const [a, b, c] = [item("a"), item("b"), item("c")];
    const before = [row(a, false), row(b, false), row(c, true)];
    const after = keepUnchangedRows(before, [
      row(a, false),
      row(b, true),
      row(c, true),
      row(a, true),
    ]);
    expect(after[0]).toBe(before[0]);
    expect(after[1]).not.toBe(before[1]);
    expect(after[1].checked).toBe(true);
    expect(after[2]).toBe(before[2]);
    expect(after).toHaveLength(4);
  });

  it("takes a new row when its place holds another item, even one alike", () => {
    const before = [row(item("a"), false)];
    const after = keepUnchangedRows(before, [row(item("a"), false)]);
    expect(after[0]).not.toBe(before[0]);
  });
});
