import { describe, expect, test } from "vitest";
import { coreCommands } from "./bridge";
import { FakeCore } from "./fake-core";

describe("FakeCore", () => {
  test("answers the closed command table like the native core", async () => {
    const core = new FakeCore();
    const facilities = coreCommands(core);
    await expect(core.invoke("set_sim_source", { source: "xplane" })).resolves.toBeNull();
    await expect(core.invoke("updates_enabled")).resolves.toBe(false);
    await expect(facilities.appVersion()).resolves.toBe("0.2.2");
    await facilities.setAlwaysOnTop(false);
    await facilities.openUrl("mailto:pilot@example.org");
    await facilities.log("warn", "[update] x");
    await core.invoke("storage_write", { key: "fdc:theme", text: '{"theme":"day"}' });
    for (const copy of [1, 2]) {
      await expect(
        core.invoke("storage_set_aside", { key: "fdc:checklist", text: "[7]" }),
      ).resolves.toEqual({ copy: `fake-core/checklist.json.bad-${copy}` });
    }
    await facilities.restart();
    expect(core.selectedSource).toBe("xplane");
    expect(core.alwaysOnTop).toBe(false);
    expect(core.opened).toEqual(["mailto:pilot@example.org"]);
    expect(core.stored.get("fdc:theme")).toBe('{"theme":"day"}');
    expect(core.restarts).toBe(1);
    expect(core.calls.map((call) => call.cmd)).toEqual([
      "set_sim_source",
      "updates_enabled",
      "app_version",
      "set_always_on_top",
      "open_url",
      "log",
      "storage_write",
      "storage_set_aside",
      "storage_set_aside",
      "restart",
    ]);
  });

  test.each([
    ["set_sim_source", {}],
    ["set_sim_source", { source: 1 }],
    ["set_always_on_top", { value: "true" }],
    ["log", { level: "fatal", message: "m" }],
    ["log", { level: "info", message: "m", location: 3 }],
    ["open_url", { url: "file:///etc/passwd" }],
    ["storage_write", { key: "fdc:other", text: "{}" }],
    ["storage_write", { key: "fdc:theme" }],
    ["storage_set_aside", { key: "../etc", text: "x" }],
    ["storage_set_aside", { key: "fdc:theme", text: 1 }],
    ["plugin:updater|check", {}],
    ["set_sim_address", { source: "mock", address: "sim-pc:500" }],
    ["set_sim_address", { source: "msfs", address: "sim-pc" }],
    ["set_sim_address", { source: "xplane", address: "sim.invalid" }],
    ["storage_write", { key: "fdc:checklist", text: "{}", base: 1 }],
    // The core takes any port number; binding a low one is left to the system.
    ["second_screen_start", { port: 0 }],
    ["second_screen_start", { port: 65536 }],
    ["second_screen_start", { port: "8740" }],
    ["pair_device", {}],
    ["revoke_device", { id: "dev-unknown" }],
    ["constructor", {}],
    ["set_always_on_top", [] as unknown as Record<string, unknown>],
    ["open_url", { url: "mailto:" }],
    ["open_url", { url: "https://example.org/a b" }],
    ["storage_write", { key: "fdc:theme", text: "{}", base: "{}" }],
    ["storage_write", { key: "fdc:theme", text: "[]" }],
    ["storage_write", { key: "fdc:theme", text: '{"theme":1}' }],
    ["storage_write", { key: "fdc:settings", text: "{" }],
    ["watch_state", { variables: { "speed.ias": [80, "120"] } }],
    ["watch_state", { variables: { "speed.ias": 80 } }],
    ["set_window_opacity", { value: "0.5" }],
    ["set_window_opacity", { value: Number.NaN }],
    ["set_controls", { keys: true, buttons: false }],
    ["set_controls", { keys: true, buttons: false, bindings: { "fly-away": {} } }],
    ["set_controls", { keys: true, buttons: false, bindings: { "tick-item": { button: 3 } } }],
    ["start_control_capture", {}],
    ["start_control_capture", { action: "fly-away" }],
  ])("refuses %s %j and changes nothing", async (cmd, args) => {
    const core = new FakeCore();
    await expect(core.invoke(cmd, args)).rejects.toThrow(Error);
    expect([core.selectedSource, core.alwaysOnTop, core.opened, core.stored.size]).toEqual([
      "mock",
      true,
      [],
      0,
    ]);
    expect([core.setAside, core.simAddresses]).toEqual([[], {}]);
    expect([core.windowOpacity, core.controls, core.capturing]).toEqual([null, null, null]);
  });

  test.each([
    ["<Control><Alt>space", true],
    ["<Shift>F12", true],
    ["<Ctrl>KP_5", true],
    ["<Primary><Super>a", true],
    ["space", false],
    ["<Control>", false],
    ["<Hyper>a", false],
    ["<Control>F36", false],
    ["<Control>F0", false],
    ["<Control>ab", false],
    ["<Control><Alt", false],
  ])("takes %s as a key combination: %s", async (key, valid) => {
    const core = new FakeCore();
    const bindings = { "tick-item": { key, button: null } };
    const answer = core.invoke("set_controls", { keys: true, buttons: false, bindings });
    await (valid
      ? expect(answer).resolves.toBeTruthy()
      : expect(answer).rejects.toThrow("is not a key combination"));
  });

  test("binds keys and buttons as the core reports them, and waits for a button to capture", async () => {
    const core = new FakeCore();
    core.keysTaken.add("<Control><Alt>Up");
    const bindings = {
      "tick-item": { key: "<Control><Alt>space", button: null },
      "previous-item": { key: "<Control><Alt>Up" },
      "next-phase": { key: null, button: { device: "Stick", button: 3 } },
    };
    await expect(
      core.invoke("set_controls", { keys: true, buttons: true, bindings }),
    ).resolves.toEqual({
      keys: { active: true, unavailable: null, refused: ["<Control><Alt>Up"] },
      buttons: { active: true },
    });
    core.keysUnavailable = "no X11 display";
    await expect(
      core.invoke("set_controls", { keys: true, buttons: false, bindings }),
    ).resolves.toEqual({
      keys: { active: false, unavailable: "no X11 display", refused: [] },
      buttons: { active: false },
    });
    await expect(
      core.invoke("set_controls", { keys: false, buttons: false, bindings }),
    ).resolves.toEqual({
      keys: { active: false, unavailable: null, refused: [] },
      buttons: { active: false },
    });
    expect(core.controls?.bindings["next-phase"]).toEqual({
      key: null,
      button: { device: "Stick", button: 3 },
    });
    await core.invoke("start_control_capture", { action: "next-item" });
    expect(core.capturing).toBe("next-item");
    await core.invoke("stop_control_capture");
    expect(core.capturing).toBeNull();

    const failed: unknown[] = [];
    core.listen("control-capture-failed", (payload) => failed.push(payload));
    core.controllersConnected = 0;
    await core.invoke("start_control_capture", { action: "tick-item" });
    expect([core.capturing, failed]).toEqual([
      null,
      [{ action: "tick-item", reason: "no-controller" }],
    ]);
  });

  test("hands the window every stored document and the copies put aside at start", async () => {
    const core = new FakeCore();
    core.setAsideAtStart = [{ key: "fdc:settings", copy: "settings.json.bad-1" }];
    await core.invoke("storage_write", { key: "fdc:theme", text: '{"theme":"day"}' });
    await core.invoke("set_window_opacity", { value: 0.5 });
    await expect(core.invoke("stored_documents")).resolves.toEqual({
      documents: { "fdc:theme": '{"theme":"day"}' },
      setAside: [{ key: "fdc:settings", copy: "settings.json.bad-1" }],
    });
    expect(core.windowOpacity).toBe(0.5);
  });

  test("shares the checklist as the one screen it serves: a write with a base is its own merge", async () => {
    const core = new FakeCore();
    const changes: unknown[] = [];
    core.listen("document-changed", (payload) => changes.push(payload));
    await expect(core.invoke("shared_documents")).resolves.toEqual({});
    await core.invoke("storage_write", { key: "fdc:checklist", text: "{}" });
    const write = { key: "fdc:checklist", text: '{"a":1}', base: "" };
    await expect(core.invoke("storage_write", write)).resolves.toEqual({ revision: 2 });
    await expect(core.invoke("shared_documents")).resolves.toEqual({ "fdc:checklist": '{"a":1}' });
    expect(changes).toEqual([{ key: "fdc:checklist", text: '{"a":1}', revision: 2 }]);
  });

  const variable = (key: string, addresses: object = { xplane: "sim/own/value" }) => ({
    key,
    ...addresses,
  });
  const tooMany = Array.from({ length: 1001 }, (_, n) => variable(`v${n}`));

  const keyForm = "the key must be 1 to 64 letters, digits, '.', '_' or '-'";
  const xplaneForm = "the X-Plane address must be 1 to 399 printable ASCII characters";

  test.each<[string, unknown, string]>([
    ["no list", {}, '"variables" must be a list of {"key", "xplane", "msfs"}'],
    ["an object", { variables: {} }, '"variables" must be a list of {"key", "xplane", "msfs"}'],
    ["1,001 variables", { variables: tooMany }, "more than 1000 variables"],
    ["an entry that is a text", { variables: ["fuel"] }, "variable 1 is not an object"],
    ["no key", { variables: [{ xplane: "a" }] }, 'variable 1: "key" must be a string'],
    ["an empty key", { variables: [variable("")] }, `variable 1: ${keyForm}`],
    ["a key of 65", { variables: [variable("k".repeat(65))] }, `variable 1: ${keyForm}`],
    ["a key with a space", { variables: [variable("fuel left")] }, `variable 1: ${keyForm}`],
    [
      "a standard key",
      { variables: [variable("fuel"), variable("gear.down")] },
      `variable 2 ("gear.down"): the key is a standard variable's`,
    ],
    [
      "a key given twice",
      { variables: [variable("fuel"), variable("fuel", { msfs: "FUEL" })] },
      `variable 2 ("fuel"): the key is given twice`,
    ],
    [
      "no address",
      { variables: [variable("fuel", {})] },
      `variable 1 ("fuel"): neither "xplane" nor "msfs" is given`,
    ],
    [
      "an address that is no text",
      { variables: [variable("f", { xplane: "a", msfs: 1 })] },
      `variable 1 ("f"): "msfs" must be a string`,
    ],
    [
      "an empty X-Plane address",
      { variables: [variable("f", { xplane: "" })] },
      `variable 1 ("f"): ${xplaneForm}`,
    ],
    [
      "an X-Plane address of 400",
      { variables: [variable("f", { xplane: "x".repeat(400) })] },
      `variable 1 ("f"): ${xplaneForm}`,
    ],
    [
      "an X-Plane address with é",
      { variables: [variable("f", { xplane: "é" })] },
      `variable 1 ("f"): ${xplaneForm}`,
    ],
    [
      "an MSFS address of 256 bytes",
      { variables: [variable("f", { msfs: "é".repeat(128) })] },
      `variable 1 ("f"): the MSFS address must be 1 to 255 bytes`,
    ],
  ])("refuses to watch %s, whole", async (_case, args, reason) => {
    const core = new FakeCore();
    await core.invoke("watch_variables", { variables: [variable("kept")] });
    const answer = core.invoke("watch_variables", args as Record<string, unknown>);
    await expect(answer).rejects.toThrow(new Error(`watch_variables: ${reason}`));
    expect(core.watchedVariables).toEqual([variable("kept")]);
  });

  test("watches the variables given, replacing the last set", async () => {
    const core = new FakeCore();
    const set = [
      variable("fuel.left", { xplane: "sim/flightmodel/weight/m_fuel[0]" }),
      variable("apu", { msfs: "L:APU_RUNNING|Bool" }),
      variable("k".repeat(64), { xplane: "x".repeat(399), msfs: "x".repeat(255) }),
    ];
    await expect(core.invoke("watch_variables", { variables: set })).resolves.toBeNull();
    expect(core.watchedVariables).toEqual(set);
    await core.invoke("watch_variables", { variables: [] });
    expect(core.watchedVariables).toEqual([]);
  });

  test("delivers events only to listeners present at the time", () => {
    const core = new FakeCore();
    const seen: unknown[] = [];
    core.emit("sim-status", { source: "mock", connected: false });
    const stop = core.listen("sim-status", (payload) => seen.push(payload));
    core.emit("sim-status", { source: "mock", connected: true });
    stop();
    core.emit("sim-status", { source: "xplane", connected: false });
    expect(seen).toEqual([{ source: "mock", connected: true }]);
  });
});
