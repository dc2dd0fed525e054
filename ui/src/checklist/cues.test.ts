import { describe, expect, it } from "vitest";
import { CueTracker, type RowsSnapshot } from "./cues";

const on = (
  selection: string,
  autoIds: string[],
  checked: number,
  total = 4,
  dataReturns = 0,
): RowsSnapshot => ({ selection, autoIds, dataReturns, checked, total });

/** Feeds snapshots in turn and returns the cues of each. */
function cuesOf(...snapshots: RowsSnapshot[]) {
  const tracker = new CueTracker();
  return snapshots.map((snapshot) => tracker.observe(snapshot));
}

describe("CueTracker", () => {
  it("sounds each newly auto-ticked item once, none for one that leaves or stays", () => {
    expect(
      cuesOf(on("p1", [], 0), on("p1", ["a", "b"], 2), on("p1", ["b"], 2), on("p1", ["b", "a"], 2)),
    ).toEqual([[], ["check", "check"], [], ["check"]]);
  });

  it("sounds what the first snapshot already auto-ticks, since the view starts with an empty set", () => {
    expect(cuesOf(on("p1", ["a"], 1))).toEqual([["check"]]);
  });

  it("re-bases silently on a change of selection, then sounds new ticks again", () => {
    expect(
      cuesOf(on("p1", [], 0), on("p2", ["x", "y", "z"], 3), on("p2", ["x", "y", "z", "w"], 3)),
    ).toEqual([[], [], ["check"]]);
  });

  it("re-bases silently when the simulator's data comes back, chime included", () => {
    expect(
      cuesOf(
        on("p1", ["a"], 3),
        on("p1", [], 2),
        on("p1", ["a", "b"], 4, 4, 1),
        on("p1", ["a", "b", "c"], 4, 4, 1),
      ),
    ).toEqual([["check"], [], [], ["check"]]);
  });

  it("chimes when the count reaches the total from below, whatever changed it", () => {
    expect(
      cuesOf(
        on("p1", [], 3),
        on("p1", [], 4),
        on("p1", [], 4),
        on("p1", [], 3),
        on("p2", [], 2, 2),
        on("p3", [], 0, 0),
      ),
    ).toEqual([[], ["chime"], [], [], [], []]);
    expect(cuesOf(on("p1", [], 1), on("p2", [], 3, 3))).toEqual([[], ["chime"]]);
  });

  it("plays the auto-tick cue before the chime when the last item ticks itself", () => {
    expect(cuesOf(on("p1", [], 3), on("p1", ["d"], 4))).toEqual([[], ["check", "chime"]]);
  });
});
