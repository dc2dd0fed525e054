import { render, screen, fireEvent } from "@testing-library/svelte";
import { flushSync } from "svelte";
import { describe, expect, test } from "vitest";
import LinkStatusPage from "./LinkStatusPage.svelte";
import { FakeCore } from "./fake-core";

describe("LinkStatusPage", () => {
  test("shows the latest payloads and sends the chosen source", async () => {
    const core = new FakeCore();
    render(LinkStatusPage, { bridge: core });
    core.emit("sim-status", { source: "mock", connected: true });
    core.emit("aircraft-state", { parkingBrake: true });
    flushSync();
    expect(screen.getByTestId("sim-status").textContent).toBe('{"source":"mock","connected":true}');
    expect(JSON.parse(screen.getByTestId("aircraft-state").textContent!)).toEqual({
      parkingBrake: true,
    });

    await fireEvent.change(screen.getByTestId("source"), { target: { value: "xplane" } });
    await Promise.resolve();
    flushSync();
    expect(core.calls).toEqual([{ cmd: "set_sim_source", args: { source: "xplane" } }]);
    expect(screen.getByTestId("sent").textContent).toBe("set_sim_source xplane: ok");
  });
});
