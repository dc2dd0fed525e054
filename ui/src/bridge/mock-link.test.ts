import { describe, expect, test } from "vitest";
import { FakeCore } from "./fake-core";
import { mockState, playMockLink, type Timers } from "./mock-link";

class SteppedTimers implements Timers {
  ms = 0;
  #ticks: (() => void)[] = [];
  now = () => this.ms;
  every = (_ms: number, tick: () => void) => {
    this.#ticks.push(tick);
    return () => (this.#ticks = this.#ticks.filter((t) => t !== tick));
  };
  advance(ms: number): void {
    for (let end = this.ms + ms; this.ms < end;) {
      this.ms += 100;
      for (const tick of this.#ticks) tick();
    }
  }
}

function record(core: FakeCore): [string, unknown][] {
  const events: [string, unknown][] = [];
  core.listen("sim-status", (payload) => events.push(["sim-status", payload]));
  core.listen("sim-connection", (payload) => events.push(["sim-connection", payload]));
  core.listen("aircraft-state", (payload) => events.push(["aircraft-state", payload]));
  return events;
}

describe("mock link", () => {
  test("the mock cockpit grows on its thresholds and starts again after 15 s", () => {
    expect(mockState(1.999)).toEqual({});
    expect(Object.keys(mockState(2))).toHaveLength(3);
    expect(mockState(8)).toMatchObject({ "lights.strobe": true, "flaps.position": 10 });
    expect(Object.keys(mockState(14.9))).toHaveLength(11);
    expect(mockState(15)).toEqual({});
  });

  test("publishes like the worker: status on a switch and a change, states when they change", () => {
    const core = new FakeCore();
    const events = record(core);
    const timers = new SteppedTimers();
    const stop = playMockLink(core, timers);
    timers.advance(2500);
    core.selectedSource = "xplane";
    timers.advance(1000);
    stop();
    const explained = (source: string, state: string, address: string | null = null) => {
      const reason = state === "connected" ? "connected" : "no-data-yet";
      return ["sim-connection", { source, state, reason, address }];
    };
    expect(events).toEqual([
      ["sim-status", { source: "mock", connected: false }],
      explained("mock", "connecting"),
      ["sim-status", { source: "mock", connected: true }],
      explained("mock", "connected"),
      ["aircraft-state", {}],
      ["aircraft-state", mockState(2)],
      ["sim-status", { source: "xplane", connected: false }],
      explained("xplane", "connecting", "127.0.0.1:49000"),
    ]);
  });
});
