import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { flushSync } from "svelte";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { ChecklistProgress } from "../engine/autocheck";
import { ChecklistStore } from "../engine/checklist.svelte";
import type { AircraftState } from "../engine/profile";
import { SimStore } from "../engine/sim.svelte";
import { autoAdvanceDelay, ChecklistViewState } from "./checklist-view-state.svelte";

// c172 "Before Engine Start": preflight, seats, fuel-selector, avionics-off, battery (rule
// battery.master), beacon (rule lights.beacon). "Before Takeoff" follows it.

let checklist: ChecklistStore;
let sim: SimStore;
let view: ChecklistViewState;
let stop: () => void;
let played: string[];
const settings = {
  soundEnabled: true,
  voiceEnabled: true,
  copilotEnabled: true,
  autoAdvance: false,
};
// The moves the view has asked for, run when a test says the delay is over.
let scheduled: { act: () => void; ms: number; cancelled: boolean }[];

function build() {
  view = new ChecklistViewState({
    checklist,
    sim,
    progress: new ChecklistProgress({ checklist, sim }),
    settings,
    schedule: (act, ms) => {
      const entry = { act, ms, cancelled: false };
      scheduled.push(entry);
      return () => (entry.cancelled = true);
    },
    cues: {
      playCheckSound: () => played.push("sound"),
      playCompletionChime: () => played.push("chime"),
      speak: (text) => played.push(`say ${text}`),
    },
  });
  stop = view.start();
  flushSync();
}

function send(state: AircraftState) {
  sim.updateAircraftState(state);
  flushSync();
}

const tick = (id: string, value = true) => checklist.setManual(id, value, false);
const rowOf = (id: string) => view.rows.find((row) => row.item.id === id)!;
const press = (code: string, focused: Element | null = document.body) => {
  const taken = view.keyDown({ code }, focused);
  flushSync();
  return taken;
};

beforeEach(() => {
  checklist = new ChecklistStore({
    storage: documentStorage(new MemoryTexts()),
    liveState: () => sim.aircraft,
  });
  sim = new SimStore(checklist);
  Object.assign(settings, {
    soundEnabled: true,
    voiceEnabled: true,
    copilotEnabled: true,
    autoAdvance: false,
  });
  played = [];
  scheduled = [];
  build();
});

afterEach(() => stop());

describe("toggling and its cues", () => {
  it("unticks an auto-ticked row with an override based on its rule, silently", () => {
    send({ "battery.master": true });
    played = [];
    view.toggle(rowOf("battery"));
    flushSync();
    expect(checklist.manualChecks.get("c172:before-start:battery")).toEqual({
      value: false,
      base: true,
    });
    expect(rowOf("battery")).toMatchObject({ checked: false, auto: false });
    expect(played).toEqual([]);
  });

  it("ticking the last item sounds, says Check and then chimes; sounds off leaves only the voice", () => {
    ["preflight", "seats", "fuel-selector", "avionics-off", "battery"].forEach((id) => tick(id));
    flushSync();
    view.toggle(rowOf("beacon"));
    flushSync();
    expect(played).toEqual(["sound", "say Check", "chime"]);

    view.toggle(rowOf("beacon"));
    settings.soundEnabled = false;
    played = [];
    view.toggle(rowOf("beacon"));
    flushSync();
    expect(played).toEqual(["say Check"]);
  });

  it("check all chimes once with no item cue; uncheck all sounds each item whose rule holds", () => {
    send({ "battery.master": true, "lights.beacon": true });
    played = [];
    checklist.checkAllPhase();
    flushSync();
    expect(played).toEqual(["chime"]);
    played = [];
    checklist.resetPhase();
    flushSync();
    expect(played).toEqual(["sound", "say Check", "sound", "say Check"]);
  });

  it("two items ticked by one state give two cues; arriving on a ticked phase gives none", () => {
    send({ "battery.master": true, "lights.beacon": true });
    expect(played).toEqual(["sound", "say Check", "sound", "say Check"]);
    played = [];
    send({
      "battery.master": true,
      "lights.beacon": true,
      "avionics.master": true,
      "engine.running": true,
      parkingBrake: true,
    });
    checklist.gotoPhaseOffset(1);
    flushSync();
    expect(played).toEqual([]);
  });
});

describe("a connection coming back", () => {
  const connect = (connected: boolean) => {
    sim.setStatus({ source: "xplane", connected });
    flushSync();
  };
  const allAuto = { "battery.master": true, "lights.beacon": true };

  it("brings its ticks back silently, and a tick after that sounds again", () => {
    connect(true);
    send({ "battery.master": true });
    expect(played).toEqual(["sound", "say Check"]);
    played = [];
    connect(false);
    connect(true);
    send({ "battery.master": true });
    expect(rowOf("battery")).toMatchObject({ checked: true, auto: true });
    expect(played).toEqual([]);
    send(allAuto);
    expect(played).toEqual(["sound", "say Check"]);
  });

  it("sounds no chime for a phase it completes again, nor for a tick already there on its return", () => {
    ["preflight", "seats", "fuel-selector", "avionics-off"].forEach((id) => tick(id));
    connect(true);
    send(allAuto);
    expect(played.at(-1)).toBe("chime");
    played = [];
    connect(false);
    expect(view.complete).toBe(false);
    connect(true);
    // A second return, with a new tick on it: the pilot heard none of them before the loss.
    send(allAuto);
    connect(false);
    connect(true);
    send({ ...allAuto, "avionics.master": true });
    expect([view.complete, played]).toEqual([true, []]);
  });
});

describe("copilot mode", () => {
  it("starts on the first unticked row, and Space ticks and skips ticked rows", () => {
    stop();
    ["preflight", "fuel-selector", "avionics-off", "battery"].forEach((id) => tick(id));
    build();
    expect(view.cursor).toBe(1);
    press("Space");
    expect([rowOf("seats").checked, view.cursor]).toEqual([true, 5]);
    press("Space");
    expect([rowOf("beacon").checked, view.cursor]).toEqual([true, 5]);
  });

  it("keeps the cursor within the rows and the phase within the aircraft", () => {
    press("ArrowUp");
    expect(view.cursor).toBe(0);
    press("ArrowLeft");
    expect(checklist.selectedPhaseId).toBe("before-start");
    for (let i = 0; i < 8; i++) press("ArrowDown");
    expect(view.cursor).toBe(5);
    press("ArrowRight");
    press("ArrowRight");
    press("ArrowRight");
    expect(checklist.selectedPhaseId).toBe("after-landing");
    expect(view.cursor).toBe(0);
  });

  it("re-places the cursor on a filter change but not on a tick", () => {
    tick("seats");
    view.filter = "s";
    flushSync();
    expect(view.displayed.map((row) => row.item.id)).toEqual([
      "preflight",
      "seats",
      "fuel-selector",
      "avionics-off",
      "battery",
    ]);
    expect(view.cursor).toBe(0);
    tick("preflight");
    flushSync();
    expect(view.cursor).toBe(0);
    view.filter = "seat";
    flushSync();
    expect([view.displayed.length, view.cursor, view.phaseProgress]).toEqual([
      1,
      0,
      { done: 2, total: 6, percent: 33 },
    ]);
  });

  it("takes no key with copilot mode off or the focus in a field, and Space does nothing without rows", () => {
    settings.copilotEnabled = false;
    expect(press("Space")).toBe(false);
    settings.copilotEnabled = true;
    expect(press("Space", document.createElement("input"))).toBe(false);
    view.filter = "nothing matches";
    flushSync();
    expect(press("Space")).toBe(true);
    expect(checklist.manualChecks.size).toBe(0);
  });
});

describe("notes among the rows", () => {
  beforeEach(() => {
    const note = (id: string) => ({ id, label: id, action: "", kind: "note" as const });
    checklist.importAircraft({
      schemaVersion: 1,
      id: "noted",
      name: "Noted",
      phases: [
        {
          id: "p",
          name: "P",
          items: [
            note("heading"),
            { id: "a", label: "A", action: "ON" },
            note("limits"),
            {
              id: "b",
              label: "B",
              action: "DOWN",
              autoCheck: { variable: "gear.down", op: "truthy" },
            },
            { ...note("ruled"), autoCheck: { variable: "gear.down", op: "truthy" } },
          ],
        },
        { id: "q", name: "Q", items: [{ id: "c", label: "C", action: "" }] },
      ],
    });
    flushSync();
  });

  it("are shown unnumbered, and the copilot cursor passes over them", () => {
    expect([view.displayed.length, view.numbers, view.cursor]).toEqual([
      5,
      [undefined, 0, undefined, 1, undefined],
      1,
    ]);
    press("ArrowDown");
    expect(view.cursor).toBe(3);
    press("ArrowDown");
    expect(view.cursor).toBe(3);
    press("ArrowUp");
    press("ArrowUp");
    expect(view.cursor).toBe(1);
    press("Space");
    expect([rowOf("a").checked, view.cursor]).toEqual([true, 3]);
    view.filter = "limits";
    flushSync();
    expect(view.cursor).toBe(-1);
    expect(press("Space")).toBe(true);
    expect(checklist.manualChecks.has("noted:p:limits")).toBe(false);
  });

  it("are never ticked nor counted: the steps alone complete the phase", () => {
    view.toggle(rowOf("heading"));
    // An override a note's key may hold from elsewhere counts for nothing.
    checklist.setManual("limits", true, false);
    checklist.checkAllPhase();
    flushSync();
    expect([...checklist.manualChecks.keys()]).toEqual([
      "noted:p:limits",
      "noted:p:a",
      "noted:p:b",
    ]);
    expect([view.phaseProgress, view.complete]).toEqual([
      { done: 2, total: 2, percent: 100 },
      true,
    ]);
    checklist.resetPhase();
    flushSync();
    played = [];
    tick("a");
    send({ "gear.down": true });
    expect([rowOf("ruled").checked, view.complete, view.aircraftProgress]).toEqual([
      false,
      true,
      { done: 2, total: 3, percent: 67 },
    ]);
    expect(played).toEqual(["sound", "say Check", "chime"]);
  });
});

describe("a completed phase", () => {
  const phaseIds = () => checklist.selectedAircraft.phases.map((phase) => phase.id);
  const runDue = () => {
    scheduled.filter((entry) => !entry.cancelled).forEach((entry) => entry.act());
    scheduled = [];
    flushSync();
  };
  const checkAll = () => {
    checklist.checkAllPhase();
    flushSync();
  };

  it("shows as complete and stays there with the setting off", () => {
    expect(view.complete).toBe(false);
    checkAll();
    expect(view.complete).toBe(true);
    expect(scheduled).toEqual([]);
  });

  it("moves on to the next phase after the delay with the setting on", () => {
    settings.autoAdvance = true;
    checkAll();
    expect(scheduled.map((entry) => entry.ms)).toEqual([autoAdvanceDelay]);
    expect(checklist.selectedPhaseId).toBe(phaseIds()[0]);
    runDue();
    expect(checklist.selectedPhaseId).toBe(phaseIds()[1]);
    expect(scheduled).toEqual([]);
  });

  it.each([
    [
      "an untick before the delay ends",
      () => {
        tick("seats", false);
        flushSync();
      },
      0,
    ],
    ["a move by hand to the phase after", () => checklist.gotoPhaseOffset(1), 1],
    ["a move by hand elsewhere", () => checklist.gotoPhaseOffset(2), 2],
  ])("does not move after %s", (_case, act, expectedIndex) => {
    settings.autoAdvance = true;
    checkAll();
    act();
    flushSync();
    runDue();
    expect(checklist.selectedPhaseId).toBe(phaseIds()[expectedIndex]);
  });

  it("does not move when arriving at a phase already complete, nor from the last phase", () => {
    checklist.gotoPhaseOffset(1);
    checkAll();
    checklist.gotoPhaseOffset(-1);
    flushSync();
    settings.autoAdvance = true;
    checklist.gotoPhaseOffset(1);
    flushSync();
    expect(scheduled).toEqual([]);

    const last = phaseIds().at(-1)!;
    checklist.selectPhase(last);
    flushSync();
    checkAll();
    expect(view.complete).toBe(true);
    expect(scheduled).toEqual([]);
  });
});
