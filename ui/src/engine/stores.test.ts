import { expect, it } from "vitest";
import { appStorage } from "../bridge/app-bridge";
import { createEngineStores } from "./stores";

it("wires the application's stores to each other and to the browser's storage", () => {
  const { checklist, sim, progress } = createEngineStores(appStorage());
  sim.updateAircraftState({ parkingBrake: true });
  checklist.selectPhase("before-takeoff");
  checklist.checkAllPhase();
  const key = "c172:before-takeoff:parking-brake";
  expect(checklist.manualChecks.get(key)).toEqual({ value: true, base: true });
  sim.updateAircraftState({ parkingBrake: false });
  expect(checklist.manualChecks.has(key)).toBe(false);
  expect(progress.phaseProgress(checklist.selectedPhase)).toEqual({
    done: 5,
    total: 6,
    percent: 83,
  });
  expect(JSON.parse(localStorage.getItem("fdc:checklist")!).manualChecks).not.toHaveProperty(key);
});
