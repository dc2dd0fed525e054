// Plays the simulator link through a fake core the way the native worker does: a pass every
// 100 ms picks up the selected source, publishes "sim-status" on a switch or a change of
// connection and "aircraft-state" when the state changed. Only the mock source ever connects.

import type { FakeCore } from "./fake-core";
import type { SimSource } from "./sim-link";

type MockState = Record<string, boolean | number>;

const cycleSeconds = 15;
const passMs = 100;

const thresholds: [number, MockState][] = [
  [2, { "avionics.master": true, "battery.master": true, "seatbelt.sign": true }],
  [4, { "engine.running": true, "pitot.heat": true }],
  [6, { "lights.beacon": true, "lights.nav": true, "lights.taxi": true }],
  [8, { "lights.strobe": true, "flaps.position": 10.0 }],
  [10, { parkingBrake: true }],
];

/** The mock cockpit `seconds` after its start: it grows at 2, 4, 6, 8 and 10 s of each 15 s. */
export function mockState(seconds: number): MockState {
  const x = seconds % cycleSeconds;
  const state: MockState = {};
  for (const [threshold, variables] of thresholds) {
    if (x >= threshold) Object.assign(state, variables);
  }
  return state;
}

export interface Timers {
  now(): number;
  every(ms: number, tick: () => void): () => void;
}

const realTimers: Timers = {
  now: () => performance.now(),
  every: (ms, tick) => {
    const id = setInterval(tick, ms);
    return () => clearInterval(id);
  },
};

/** Starts the passes; the returned function stops them. */
export function playMockLink(core: FakeCore, timers: Timers = realTimers): () => void {
  let current: SimSource | "none" = "none";
  let connected = false;
  let lastState = "";
  let start = 0;

  const pass = () => {
    const selected = core.selectedSource;
    if (selected !== current) {
      core.emit("sim-status", { source: selected, connected: false });
      [current, connected, lastState, start] = [selected, false, "", timers.now()];
    }
    if (current !== "mock") return;
    if (!connected) {
      connected = true;
      core.emit("sim-status", { source: current, connected });
    }
    const state = mockState((timers.now() - start) / 1000);
    const text = JSON.stringify(state);
    if (text !== lastState) {
      lastState = text;
      core.emit("aircraft-state", state);
    }
  };
  pass();
  return timers.every(passMs, pass);
}
