import { describe, expect, it } from "vitest";
import { statusText } from "./sim-status-text";
import type { SimStatus } from "../engine/profile";
import { simConnectionOf, simView, type SimConnection } from "../engine/sim-view";

const explained = (
  source: string,
  reason: SimConnection["reason"],
  address: string | null = "127.0.0.1:500",
): SimConnection => simConnectionOf({ source, state: "ignored", reason, address })!;

describe("what the pilot is told of the link", () => {
  it.each<[string, SimStatus, SimConnection | null, boolean, string | null]>([
    ["no source", { source: "none", connected: false }, null, false, null],
    [
      "the demo, however connected",
      { source: "mock", connected: true },
      explained("mock", "connected", null),
      false,
      "simLink.demoLine",
    ],
    [
      "a refused MSFS port",
      { source: "msfs", connected: false },
      explained("msfs", "refused"),
      false,
      "simLink.refusedBy 127.0.0.1:500",
    ],
    [
      "X-Plane silent at its default",
      { source: "xplane", connected: false },
      explained("xplane", "no-answer", "127.0.0.1:49000"),
      false,
      "simLink.noAnswerFrom 127.0.0.1:49000",
    ],
    [
      "connected, the status being the newer word",
      { source: "xplane", connected: true },
      explained("xplane", "no-data-yet", "127.0.0.1:49000"),
      false,
      "simLink.connectedTo 127.0.0.1:49000",
    ],
    [
      "a status that disconnected after the explanation said connected",
      { source: "xplane", connected: false },
      explained("xplane", "connected", "127.0.0.1:49000"),
      false,
      "simLink.connectingTo 127.0.0.1:49000",
    ],
    [
      "an explanation of the source before",
      { source: "xplane", connected: false },
      explained("msfs", "refused"),
      false,
      "simLink.connecting",
    ],
    [
      "MSFS without an address",
      { source: "msfs", connected: false },
      explained("msfs", "no-answer", null),
      false,
      "simLink.msfsNoAddress",
    ],
    [
      "a second screen that lost the desktop",
      { source: "xplane", connected: true },
      explained("xplane", "connected", "127.0.0.1:49000"),
      true,
      "simLink.unknown",
    ],
  ])("%s", (_, status, connection, lost, expected) => {
    const said = statusText(simView(status, connection, lost));
    const shown = said && [said.key, said.values.address].filter(Boolean).join(" ");
    expect(shown).toBe(expected);
  });

  it("names the simulators as the selector writes them", () => {
    const names = (["xplane", "msfs"] as const).map((source) => {
      const view = simView({ source, connected: false }, null);
      return view.kind === "simulator" ? view.simulator : view.kind;
    });
    expect(names).toEqual(["X-Plane", "MSFS"]);
  });

  it.each([
    ["a reason it does not know", { source: "msfs", reason: "busy", address: null }],
    ["an address that is no text", { source: "msfs", reason: "refused", address: 500 }],
    ["no source", { reason: "refused", address: null }],
    ["no object", "refused"],
  ])("refuses a payload with %s", (_, payload) => {
    expect(simConnectionOf(payload)).toBeNull();
  });
});
