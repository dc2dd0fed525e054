import { describe, expect, it } from "vitest";
import { flushSync } from "svelte";
import { EventHub, type Bridge } from "../bridge/bridge";
import { followSettings } from "./follow-settings.svelte";
import { CoreLink, loadCoreFlags, showInterface, type SimEventSink } from "./startup";

/** A bridge that records every subscription and command in order. */
class RecordingBridge implements Bridge {
  log: string[] = [];
  hub = new EventHub();
  answers: Record<string, () => Promise<unknown>> = {};

  invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
    this.log.push(args ? `${cmd} ${JSON.stringify(args)}` : cmd);
    return (this.answers[cmd]?.() ?? Promise.resolve(null)) as Promise<T>;
  }

  listen(event: string, handler: (payload: unknown) => void) {
    this.log.push(`listen ${event}`);
    return this.hub.listen(event, handler);
  }
}

function recordingSink() {
  const received: unknown[] = [];
  const sink: SimEventSink = {
    updateAircraftState: (state) => received.push(["state", state]),
    setStatus: (status) => received.push(["status", status]),
    addVariableProblem: (key, problem) => received.push(["problem", key, problem]),
    setIdentity: (identity) => received.push(["identity", identity]),
    setConnection: (connection) => received.push(["connection", connection]),
  };
  return { received, sink };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
const rejected = () => Promise.reject(new Error("refused"));

describe("loadCoreFlags", () => {
  it.each([
    [
      "both answers",
      { updates_enabled: true, app_version: "0.2.2" },
      { updatesEnabled: true, version: "0.2.2" },
    ],
    [
      "updates refused",
      { updates_enabled: "fail", app_version: "0.2.2" },
      { updatesEnabled: false, version: "" },
    ],
    [
      "version refused",
      { updates_enabled: true, app_version: "fail" },
      { updatesEnabled: false, version: "" },
    ],
    [
      "odd answers",
      { updates_enabled: "yes", app_version: 3 },
      { updatesEnabled: false, version: "" },
    ],
  ])("%s", async (_name, answers, flags) => {
    const bridge = new RecordingBridge();
    for (const [cmd, value] of Object.entries(answers)) {
      bridge.answers[cmd] = value === "fail" ? rejected : () => Promise.resolve(value);
    }
    expect(await loadCoreFlags(bridge)).toEqual(flags);
  });
});

describe("CoreLink", () => {
  it("subscribes to the events before sending the source, then hands on well-formed events", async () => {
    const bridge = new RecordingBridge();
    const link = new CoreLink(bridge);
    const { received, sink } = recordingSink();
    await link.startSimLink(sink, { simSource: "msfs", msfsAddress: "", xplaneAddress: "" });
    expect(bridge.log).toEqual([
      "listen aircraft-state",
      "listen sim-status",
      "listen sim-connection",
      "listen variable-problem",
      "listen aircraft-identity",
      'set_sim_address {"source":"xplane","address":"127.0.0.1:49000"}',
      'set_sim_source {"source":"msfs"}',
    ]);

    bridge.hub.emit("sim-status", { source: "msfs", connected: true });
    bridge.hub.emit("sim-status", "garbage");
    bridge.hub.emit("aircraft-state", { parkingBrake: true });
    const problem = { source: "msfs", problem: "SimVar not found" };
    bridge.hub.emit("variable-problem", { key: "fuel.left", ...problem });
    bridge.hub.emit("variable-problem", { key: 3, ...problem });
    const identity = { source: "msfs", icao: "B738", title: null };
    bridge.hub.emit("aircraft-identity", { ...identity, extra: 1 });
    bridge.hub.emit("aircraft-identity", { source: "msfs", icao: 738, title: null });
    const connection = { source: "msfs", state: "disconnected", reason: "refused", address: null };
    bridge.hub.emit("sim-connection", connection);
    bridge.hub.emit("sim-connection", { ...connection, reason: "busy" });
    expect(received).toEqual([
      ["status", { source: "msfs", connected: true }],
      ["state", { parkingBrake: true }],
      ["problem", "fuel.left", problem],
      ["identity", identity],
      ["connection", connection],
    ]);
  });

  it.each([
    [
      "both addresses set",
      { msfsAddress: "192.168.1.20:500", xplaneAddress: "[::1]" },
      [
        ["msfs", "192.168.1.20:500"],
        ["xplane", "[::1]"],
      ],
    ],
    ["neither set: X-Plane's default, nothing for MSFS", {}, [["xplane", "127.0.0.1:49000"]]],
  ])("sends the addresses before the source: %s", async (_case, stored, addresses) => {
    const bridge = new RecordingBridge();
    const choice = { simSource: "xplane", msfsAddress: "", xplaneAddress: "", ...stored };
    await new CoreLink(bridge).startSimLink(recordingSink().sink, choice);
    expect(bridge.log.filter((entry) => !entry.startsWith("listen "))).toEqual([
      ...addresses.map(
        ([source, address]) => `set_sim_address ${JSON.stringify({ source, address })}`,
      ),
      'set_sim_source {"source":"xplane"}',
    ]);
  });

  it("on a second screen, only listens and leaves the desktop's link and window alone", async () => {
    const bridge = new RecordingBridge();
    const link = new CoreLink(bridge, "second", "core");
    const choice = { simSource: "xplane", msfsAddress: "h:500", xplaneAddress: "" };
    await link.startSimLink(recordingSink().sink, choice);
    link.setAlwaysOnTop(true);
    link.setWindowOpacity(0.5);
    link.tellMainViewShown();
    link.sendSimSource("msfs");
    link.sendSimAddress("xplane", "sim-pc", true);
    link.sendStateWatch({ "gear.down": [1] });
    link.sendVariableWatch([{ key: "fuel.left", xplane: "sim/fuel[0]" }]);
    expect(bridge.log).toEqual([
      "listen aircraft-state",
      "listen sim-status",
      "listen sim-connection",
      "listen variable-problem",
      "listen aircraft-identity",
    ]);
    expect(link.paintsOpacity).toBe(false);
  });

  it.each([
    ["the desktop's web view, which the page fades", "page" as const, true, []],
    [
      "a browser window the core fades",
      "core" as const,
      false,
      ['set_window_opacity {"value":0.5}'],
    ],
  ])("in %s, fades the main window one way only", async (_case, fade, paints, sent) => {
    const bridge = new RecordingBridge();
    const link = new CoreLink(bridge, "main", fade);
    link.setWindowOpacity(0.5);
    expect(link.paintsOpacity).toBe(paints);
    expect(bridge.log).toEqual(sent);
  });

  it("ignores refused commands", async () => {
    const bridge = new RecordingBridge();
    bridge.answers.set_sim_source = rejected;
    bridge.answers.set_always_on_top = rejected;
    bridge.answers.set_sim_address = rejected;
    bridge.answers.main_view_shown = rejected;
    const link = new CoreLink(bridge);
    link.sendSimSource("xplane");
    link.setAlwaysOnTop(false);
    link.sendSimAddress("msfs", "nowhere:500");
    link.tellMainViewShown();
    await settled();
    expect(bridge.log).toEqual([
      'set_sim_source {"source":"xplane"}',
      'set_always_on_top {"value":false}',
      'set_sim_address {"source":"msfs","address":"nowhere:500"}',
      "main_view_shown",
    ]);
  });
});

describe("showing the interface and following the settings", () => {
  it("applies the stored preferences in order, then follows only later changes", async () => {
    const bridge = new RecordingBridge();
    const link = new CoreLink(bridge);
    const calls: string[] = [];
    const settings = $state({
      locale: "fr",
      volume: 0.4,
      checkSound: "blip",
      alwaysOnTop: false,
      appOpacity: 0.8,
      simSource: "msfs",
      msfsAddress: "",
      xplaneAddress: "sim-pc",
    });
    const audio = {
      setVolume: (level: number) => calls.push(`volume ${level}`),
      setCheckSound: (name: string) => calls.push(`sound ${name}`),
    };
    showInterface({
      settings,
      catalogue: { setLanguage: (code) => calls.push(`language ${code}`) },
      theme: { apply: () => calls.push("theme") },
      audio,
      link,
    });
    expect(calls).toEqual(["language fr", "theme", "volume 0.4", "sound blip"]);
    await settled();
    expect(bridge.log).toEqual([
      'set_always_on_top {"value":false}',
      'set_see_through {"value":true}',
    ]);

    calls.length = 0;
    bridge.log.length = 0;
    const stop = followSettings(settings, { audio, link });
    flushSync();
    expect([calls, bridge.log]).toEqual([[], []]);
    Object.assign(settings, {
      volume: 0.6,
      checkSound: "beep",
      alwaysOnTop: true,
      appOpacity: 0.9,
      simSource: "xplane",
      msfsAddress: "192.168.1.20:500",
      xplaneAddress: "",
    });
    flushSync();
    expect(calls).toEqual(["volume 0.6", "sound beep"]);
    expect(bridge.log).toEqual([
      'set_always_on_top {"value":true}',
      'set_sim_address {"source":"msfs","address":"192.168.1.20:500"}',
      'set_sim_address {"source":"xplane","address":"127.0.0.1:49000"}',
      'set_sim_source {"source":"xplane"}',
    ]);

    // MSFS has no default to go back to: clearing its field clears the core's address. Only
    // crossing full opacity changes how the window draws.
    bridge.log.length = 0;
    settings.msfsAddress = "";
    settings.appOpacity = 1;
    flushSync();
    expect(bridge.log).toEqual([
      'set_see_through {"value":false}',
      'set_sim_address {"source":"msfs","address":""}',
    ]);
    stop();
  });
});
