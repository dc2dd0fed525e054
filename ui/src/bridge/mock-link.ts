// Plays the simulator link through a fake core the way the native worker does: a pass every
// 100 ms picks up the selected source and its address, publishes "sim-status" and
// "sim-connection" on a switch or a change of connection and "aircraft-state" when the state
// changed. Only the mock source ever connects; a simulator stays connecting.

import type { FakeCore } from "./fake-core";
import mockFlight from "./mock-flight.json";
import type { SimSource } from "./sim-link";

type MockState = Record<string, boolean | number>;

const cycleSeconds: number = mockFlight.cycleSeconds;
const steps: { at: number; set: Partial<MockState> }[] = mockFlight.steps;
const passMs = 100;

/** The mock cockpit `seconds` after its start, as mock-flight.json has it (the core plays it too). */
export function mockState(seconds: number): MockState {
  const x = seconds % cycleSeconds;
  const state: MockState = {};
  for (const step of steps) {
    if (x >= step.at) Object.assign(state, step.set);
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

// Where the core tries a source: the address set for it, X-Plane's default, or none.
function addressTried(core: FakeCore, source: SimSource): string | null {
  if (source === "mock") return null;
  return core.simAddresses[source] ?? (source === "xplane" ? "127.0.0.1:49000" : null);
}

function explained(source: SimSource, reason: "no-data-yet" | "connected", address: string | null) {
  const state = reason === "connected" ? "connected" : "connecting";
  return { source, state, reason, address };
}

/** Starts the passes; the returned function stops them. */
export function playMockLink(core: FakeCore, timers: Timers = realTimers): () => void {
  let current: SimSource | "none" = "none";
  let currentAddress: string | null = null;
  let connected = false;
  let lastState = "";
  let start = 0;

  const pass = () => {
    const selected = core.selectedSource;
    const address = addressTried(core, selected);
    if (selected !== current || address !== currentAddress) {
      core.emit("sim-status", { source: selected, connected: false });
      core.emit("sim-connection", explained(selected, "no-data-yet", address));
      [current, currentAddress, connected, lastState, start] = [
        selected,
        address,
        false,
        "",
        timers.now(),
      ];
    }
    if (current !== "mock") return;
    if (!connected) {
      connected = true;
      core.emit("sim-status", { source: current, connected });
      core.emit("sim-connection", explained(current, "connected", null));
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
