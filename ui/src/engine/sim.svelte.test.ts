import { flushSync } from "svelte";
import { beforeEach, describe, expect, it } from "vitest";
import { MemoryTexts } from "../bridge/memory-texts";
import { documentStorage } from "../bridge/storage";
import { ChecklistProgress } from "./autocheck";
import { ChecklistStore, checklistKey } from "./checklist.svelte";
import type { AircraftState } from "./profile";
import { SimStore } from "./sim.svelte";

let medium: MemoryTexts;
let checklist: ChecklistStore;
let sim: SimStore;
let progress: ChecklistProgress;

function start(stored?: object) {
  if (stored) medium.texts.set(checklistKey, JSON.stringify(stored));
  checklist = new ChecklistStore({
    storage: documentStorage(medium),
    liveState: () => sim.aircraft,
  });
  sim = new SimStore(checklist);
  progress = new ChecklistProgress({ checklist, sim });
}

/** The effective state of an item of the selected phase, and whether it holds an override. */
function row(itemId: string) {
  const phase = checklist.selectedPhase;
  const item = phase.items.find((entry) => entry.id === itemId)!;
  const key = `${checklist.selectedAircraftId}:${phase.id}:${itemId}`;
  return { ticked: progress.isChecked(phase, item), override: checklist.manualChecks.get(key) };
}

const send = (state: AircraftState) => sim.updateAircraftState(state);

beforeEach(() => {
  medium = new MemoryTexts();
  start({ selectedPhaseId: "before-takeoff" });
});

describe("SimStore", () => {
  it("starts empty and not connected", () => {
    expect([sim.aircraft, sim.status]).toEqual([{}, { source: "none", connected: false }]);
  });

  it("replaces the state as a whole and empties it when not connected", () => {
    send({ parkingBrake: true, "gear.down": true });
    send({ "flaps.position": 5 });
    expect(sim.aircraft).toEqual({ "flaps.position": 5 });
    sim.setStatus({ source: "xplane", connected: true });
    expect(sim.aircraft).toEqual({ "flaps.position": 5 });
    sim.setStatus({ source: "msfs", connected: false });
    expect([sim.aircraft, sim.status]).toEqual([{}, { source: "msfs", connected: false }]);
  });
});

describe("what the simulator says of watched variables", () => {
  it("is kept by key until the watch or the source changes", () => {
    const unknown = { source: "msfs", problem: "SimVar not found" };
    sim.setStatus({ source: "msfs", connected: true });
    sim.addVariableProblem("apu", unknown);
    sim.setStatus({ source: "msfs", connected: false });
    expect([...sim.problems]).toEqual([["apu", unknown]]);
    sim.clearVariableProblems();
    expect(sim.problems.size).toBe(0);
    sim.addVariableProblem("apu", unknown);
    sim.setStatus({ source: "xplane", connected: false });
    expect(sim.problems.size).toBe(0);
  });
});

describe("the aircraft the simulator has loaded", () => {
  it("is kept until the simulator names neither its code nor its title", () => {
    expect(sim.identity).toBeNull();
    const loaded = { source: "xplane", icao: "B738", title: "Boeing 737-800X" };
    sim.setIdentity(loaded);
    expect(sim.identity).toEqual(loaded);
    sim.setIdentity({ source: "xplane", icao: null, title: "Cub" });
    expect(sim.identity?.title).toBe("Cub");
    sim.setIdentity({ source: "xplane", icao: null, title: null });
    expect(sim.identity).toBeNull();
  });
});

describe("SimStore's readers", () => {
  it("run again only when a rule's result moves, and always read the latest state", () => {
    const seen: AircraftState[] = [];
    const stop = $effect.root(() => {
      $effect(() => {
        seen.push(sim.aircraft);
      });
    });
    flushSync();
    const climb = (feet: number, flaps: number) => ({
      "altitude.msl": feet,
      "speed.ias": 80 + feet / 1000,
      "flaps.position": flaps,
    });
    const steps: [AircraftState, boolean][] = [
      [climb(1000, 5), true], // the flaps item ticks
      [climb(1010, 5), false],
      [climb(1020, 7), false], // still between 0 and 10, and below every other threshold
      [climb(1030, 20), true], // leaves the range
      [climb(1040, 20), false],
    ];
    for (const [state, told] of steps) {
      const before = seen.length;
      send(state);
      flushSync();
      expect([seen.length - before, sim.aircraft]).toEqual([told ? 1 : 0, state]);
    }
    sim.setStatus({ source: "xplane", connected: false });
    flushSync();
    expect(seen.at(-1)).toEqual({});
    stop();
  });
});

describe("manual overrides", () => {
  it("leaves every item unticked until a state arrives", () => {
    expect(checklist.selectedPhase.items.map((item) => row(item.id).ticked)).toEqual(
      Array(6).fill(false),
    );
  });

  it("ticks and unticks a pure auto item with the data", () => {
    send({ parkingBrake: true });
    expect(row("parking-brake")).toEqual({ ticked: true, override: undefined });
    send({ parkingBrake: false });
    expect(row("parking-brake").ticked).toBe(false);
  });

  it("keeps a hand tick until the rule is met, then follows the data", () => {
    send({ "flaps.position": 20 });
    checklist.setManual("flaps", true, false);
    send({ "flaps.position": 20 });
    expect(row("flaps")).toEqual({ ticked: true, override: { value: true, base: false } });
    send({ "flaps.position": 5 });
    expect(row("flaps")).toEqual({ ticked: true, override: undefined });
    send({ "flaps.position": 20 });
    expect(row("flaps").ticked).toBe(false);
  });

  it("keeps a hand untick of an auto-ticked item until the aircraft leaves that state", () => {
    send({ parkingBrake: true });
    checklist.setManual("parking-brake", false, true);
    send({ parkingBrake: true });
    expect(row("parking-brake")).toEqual({ ticked: false, override: { value: false, base: true } });
    send({ parkingBrake: false });
    expect(row("parking-brake")).toEqual({ ticked: false, override: undefined });
    send({ parkingBrake: true });
    expect(row("parking-brake").ticked).toBe(true);
  });

  it("never drops a manual item's override with the data, and stores an untick as an override", () => {
    checklist.setManual("trim", true, false);
    send({ parkingBrake: true, "flaps.position": 5, "engine.running": true });
    expect(row("trim")).toEqual({ ticked: true, override: { value: true, base: false } });
    checklist.setManual("trim", false, false);
    expect(row("trim")).toEqual({ ticked: false, override: { value: false, base: false } });
  });

  it("ticks a whole phase, each item with its current auto result as base", () => {
    send({ parkingBrake: true, "avionics.master": false });
    checklist.checkAllPhase();
    expect(checklist.selectedPhase.items.map((item) => row(item.id))).toEqual(
      ["avionics", "flight-controls", "engine", "flaps", "trim", "parking-brake"].map((id) => ({
        ticked: true,
        override: { value: true, base: id === "parking-brake" },
      })),
    );
    send({ parkingBrake: false });
    expect(row("parking-brake")).toEqual({ ticked: false, override: undefined });
    expect(row("avionics").ticked).toBe(true);
  });

  it("unticks auto-ticked items on a loss of connection and keeps the overrides' values", () => {
    send({ parkingBrake: true, "engine.running": true });
    checklist.setManual("engine", false, true);
    checklist.setManual("trim", true, false);
    sim.setStatus({ source: "xplane", connected: false });
    expect(["parking-brake", "engine", "trim"].map((id) => row(id).ticked)).toEqual([
      false,
      false,
      true,
    ]);
    expect(checklist.manualChecks.size).toBe(2);
  });

  it("reconciles the overrides of aircraft that are not selected", () => {
    checklist.selectAircraft("c152");
    checklist.setManual("battery", true, false);
    checklist.selectAircraft("c172");
    send({ "battery.master": false });
    expect(checklist.manualChecks.has("c152:before-start:battery")).toBe(true);
    send({ "battery.master": true });
    expect(checklist.manualChecks.has("c152:before-start:battery")).toBe(false);
  });

  it("reconciles against the items as edits left them since the last state", () => {
    const kept = (itemId: string) => checklist.manualChecks.has(`c172:before-takeoff:${itemId}`);
    checklist.setManual("flaps", true, false);
    checklist.setManual("parking-brake", true, false);
    // The first edit copies the built-in; the second changes only the copy's items.
    checklist.setItemAutoCheck("flaps", { variable: "gear.down", op: "truthy" });
    send({ "flaps.position": 5 });
    checklist.deleteItem("parking-brake");
    send({ parkingBrake: true });
    expect([kept("flaps"), kept("parking-brake")]).toEqual([true, true]);
    checklist.setItemAutoCheck("flaps", { variable: "parkingBrake", op: "truthy" });
    send({ parkingBrake: true });
    expect(kept("flaps")).toBe(false);
  });

  it("leaves overrides of unlisted items alone and saves only when one is dropped", () => {
    start({ manualChecks: { "gone:p:i": { value: true, base: true } } });
    send({});
    expect([checklist.manualChecks.size, medium.writes.length]).toEqual([1, 0]);
    checklist.setManual("seats", true, false);
    send({ parkingBrake: true });
    expect(medium.writes).toHaveLength(1);
  });

  it("checks overrides restored after a restart against the first state that arrives", () => {
    start({
      selectedPhaseId: "before-takeoff",
      manualChecks: {
        "c172:before-takeoff:parking-brake": { value: false, base: true },
        "c172:before-takeoff:flaps": { value: true, base: false },
      },
    });
    send({ parkingBrake: false, "flaps.position": 20 });
    expect([...checklist.manualChecks.keys()]).toEqual(["c172:before-takeoff:flaps"]);
    expect(JSON.parse(medium.writes.at(-1)!).manualChecks).toEqual({
      "c172:before-takeoff:flaps": { value: true, base: false },
    });
  });

  it.each([
    [
      "a phase",
      () => checklist.resetPhase(),
      ["c172:before-start:seats", "c152:before-takeoff:flaps"],
    ],
    ["an aircraft", () => checklist.resetAircraft(), ["c152:before-takeoff:flaps"]],
  ])("resets %s by key prefix", (_case, reset, left) => {
    start({
      selectedPhaseId: "before-takeoff",
      manualChecks: Object.fromEntries(
        ["c172:before-start:seats", "c172:before-takeoff:trim", "c152:before-takeoff:flaps"].map(
          (key) => [key, { value: true, base: false }],
        ),
      ),
    });
    reset();
    expect([...checklist.manualChecks.keys()]).toEqual(left);
  });

  it("counts progress from effective states", () => {
    send({ parkingBrake: true, "engine.running": true });
    checklist.setManual("engine", false, true);
    checklist.setManual("trim", true, false);
    expect(progress.phaseProgress(checklist.selectedPhase)).toEqual({
      done: 2,
      total: 6,
      percent: 33,
    });
    expect(progress.aircraftProgress(checklist.selectedAircraft)).toEqual({
      done: 2,
      total: 15,
      percent: 13,
    });
  });
});
