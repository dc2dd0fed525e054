import { describe, expect, test, vi } from "vitest";
import { DragReorder } from "./drag-reorder.svelte";

describe("DragReorder", () => {
  test("a drop moves from the source to the entry dropped on, then clears", () => {
    const move = vi.fn();
    const drag = new DragReorder(move);
    const data = { effectAllowed: "", setData: vi.fn() };
    drag.start(3, data);
    expect(data).toMatchObject({ effectAllowed: "move" });
    expect(data.setData).toHaveBeenCalledWith("text/plain", "3");
    const over = { dropEffect: "" };
    drag.over(1, over);
    expect(over.dropEffect).toBe("move");
    drag.drop(1);
    expect(move).toHaveBeenCalledWith(3, 1);
    expect([drag.source, drag.target]).toEqual([undefined, undefined]);
  });

  test("marks only a target other than the source", () => {
    const drag = new DragReorder(() => {});
    drag.over(1);
    expect(drag.marksDrop(1)).toBe(false);
    drag.start(0);
    expect(drag.marksDrop(0)).toBe(false);
    drag.over(0);
    expect(drag.marksDrop(0)).toBe(false);
    drag.over(2);
    expect([drag.marksDrop(2), drag.marksDrop(1)]).toEqual([true, false]);
  });

  test("a drop without a drag started here moves nothing; ending the drag clears it", () => {
    const move = vi.fn();
    const drag = new DragReorder(move);
    drag.drop(2);
    drag.start(1);
    drag.over(2);
    drag.end();
    drag.drop(2);
    expect(move).not.toHaveBeenCalled();
    expect(drag.marksDrop(2)).toBe(false);
  });
});
