// @vitest-environment node
// The fake core against the real one: the same calls, in the same order, go to a FakeCore and to
// `quilmora --headless --serve` (the binary named by QUILMORA_BINARY; e2e/run names it), and
// the answers must agree: values where they are the same on every machine, otherwise their
// shape, and every refusal word for word. Without the variable the file is skipped.

import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer, type Server } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { FakeCore } from "./fake-core";
import { notOpenableError } from "./link-policy";

const binary = process.env.QUILMORA_BINARY;

type Args = Record<string, unknown>;
type Answer = { ok: true; value: unknown } | { ok: false; error: string };

/** The headless core on JSON lines: one command a line in, answers and events a line out. */
class HeadlessCore {
  readonly events: { event: string; payload: unknown }[] = [];
  #child: ChildProcessWithoutNullStreams;
  #waiting = new Map<number, (answer: Answer) => void>();
  #nextId = 1;
  #exited: Promise<number | null>;

  constructor(path: string, args: string[], env: NodeJS.ProcessEnv) {
    this.#child = spawn(path, args, { env });
    this.#child.stderr.resume();
    this.#exited = new Promise((resolve) => this.#child.on("exit", resolve));
    createInterface({ input: this.#child.stdout }).on("line", (line) => {
      const message = JSON.parse(line) as { id?: number; event?: string; payload?: unknown };
      if (typeof message.event === "string") {
        this.events.push({ event: message.event, payload: message.payload });
        return;
      }
      const { id, ...answer } = message as { id: number } & Answer;
      this.#waiting.get(id)?.(answer);
      this.#waiting.delete(id);
    });
  }

  call(command: string, args: unknown): Promise<Answer> {
    const id = this.#nextId++;
    return new Promise((resolve) => {
      this.#waiting.set(id, resolve);
      this.#child.stdin.write(`${JSON.stringify({ id, command, args })}\n`);
    });
  }

  async served(): Promise<string> {
    for (;;) {
      const serving = this.events.find((each) => each.event === "serving");
      if (serving) return (serving.payload as { url: string }).url;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  /** Ends the input, which ends the process. */
  stop(): Promise<number | null> {
    this.#child.stdin.end();
    return this.#exited;
  }
}

async function fakeAnswer(core: FakeCore, command: string, args: unknown): Promise<Answer> {
  try {
    return { ok: true, value: await core.invoke(command, args as Args) };
  } catch (error) {
    return { ok: false, error: (error as Error).message };
  }
}

/** The types of a value, member by member: what two answers share when their values differ. */
function shape(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(shape);
  if (typeof value === "object" && value !== null)
    return Object.fromEntries(Object.entries(value).map(([key, each]) => [key, shape(each)]));
  return value === null ? null : typeof value;
}

/**
 * How a case is compared: "same" (the whole answer), "shape" (ok, and the value's types), or
 * "openable" (the fake opens it, and the core does not refuse it as a link: without a desktop
 * the headless core has nothing to open it with).
 */
type Compare = "same" | "shape" | "openable";
type Case = [command: string, args: unknown, compare?: Compare];

const mergedChecklist = '{"manualChecks":{"c172":{"a":true}},"selectedAircraftId":"c172"}';

/** Run in order on both: later cases see the state earlier ones left. */
const cases: Case[] = [
  ["no_such_command", {}],
  ["set_always_on_top", []],
  ["set_always_on_top", "on"],
  ["set_sim_source", {}],
  ["set_sim_source", { source: 1 }],
  ["set_sim_source", { source: "xplane" }],
  ["set_sim_source", { source: "no-such-source" }],
  ["set_sim_source", { source: "mock" }],
  ["set_sim_address", { address: "sim-pc:500" }],
  ["set_sim_address", { source: "msfs" }],
  ["set_sim_address", { source: "mock", address: "sim-pc:500" }],
  ["set_sim_address", { source: "msfs", address: "sim-pc" }],
  ["set_sim_address", { source: "msfs", address: "sim pc:500" }],
  ["set_sim_address", { source: "msfs", address: "sim-pc:0" }],
  ["set_sim_address", { source: "msfs", address: "sim-pc:65536" }],
  ["set_sim_address", { source: "msfs", address: "sim-pc:5x" }],
  ["set_sim_address", { source: "xplane", address: "[::1" }],
  ["set_sim_address", { source: "xplane", address: "[zz]:500" }],
  ["set_sim_address", { source: "xplane", address: "[::1]500" }],
  ["set_sim_address", { source: "xplane", address: "fe80::g" }],
  ["set_sim_address", { source: "xplane", address: ".sim-pc" }],
  ["set_sim_address", { source: "msfs", address: "[::1]" }],
  // A host that is not found is left out: the look-up can wait seconds on the network.
  ["set_sim_address", { source: "xplane", address: "127.0.0.1" }],
  ["set_sim_address", { source: "msfs", address: "[::1]:500" }],
  ["set_sim_address", { source: "xplane", address: "" }],
  ["watch_state", {}],
  ["watch_state", { variables: [] }],
  ["watch_state", { variables: { "speed.ias": 80 } }],
  ["watch_state", { variables: { "speed.ias": [80, "120"] } }],
  ["watch_state", { variables: { "speed.ias": [80, 120.5], "fuel.left": [] } }],
  ["watch_state", { variables: {} }],
  ["watch_variables", {}],
  ["watch_variables", { variables: {} }],
  ["watch_variables", { variables: ["fuel"] }],
  ["watch_variables", { variables: [{ xplane: "sim/fuel" }] }],
  ["watch_variables", { variables: [{ key: "fuel left", xplane: "sim/fuel" }] }],
  ["watch_variables", { variables: [{ key: "gear.down", xplane: "sim/gear" }] }],
  [
    "watch_variables",
    {
      variables: [
        { key: "fuel", xplane: "a" },
        { key: "fuel", msfs: "F" },
      ],
    },
  ],
  ["watch_variables", { variables: [{ key: "fuel" }] }],
  ["watch_variables", { variables: [{ key: "fuel", xplane: 1 }] }],
  ["watch_variables", { variables: [{ key: "fuel", xplane: "é" }] }],
  ["watch_variables", { variables: [{ key: "fuel", msfs: "é".repeat(128) }] }],
  [
    "watch_variables",
    { variables: [{ key: "fuel", xplane: "sim/fuel[0]", msfs: "L:FUEL|gallons" }] },
  ],
  ["watch_variables", { variables: [] }],
  ["updates_enabled", {}],
  ["app_version", {}, "shape"],
  ["set_always_on_top", { value: "true" }],
  ["set_always_on_top", { value: false }],
  ["set_see_through", { value: 1 }],
  ["set_see_through", { value: true }],
  ["set_dark_preference", {}],
  ["set_dark_preference", { value: false }],
  ["main_view_shown", {}],
  ["log", { level: 1, message: "m" }],
  ["log", { level: "fatal", message: "m" }],
  ["log", { level: "info" }],
  ["log", { level: "info", message: "m", location: 3 }],
  ["log", { level: "warn", message: "the contract test was here", location: "contract" }],
  ["open_url", {}],
  ["open_url", { url: 5 }],
  ...[
    "file:///etc/passwd",
    "javascript:alert(1)",
    "ftp://example.org/",
    "http:",
    "mailto",
    "1http://example.org",
    " https://example.org",
    "https://example.org/a b",
    "https://example.org/\u007f",
  ].map((url): Case => ["open_url", { url }]),
  ...["https://example.org/", "HTTP://example.org", "mailto:pilot@example.org", "tel:+4412"].map(
    (url): Case => ["open_url", { url }, "openable"],
  ),
  ["storage_write", { key: "fdc:other", text: "{}" }],
  ["storage_write", { key: "../theme", text: "{}" }],
  ["storage_write", { key: "fdc:theme" }],
  ["storage_write", { key: "fdc:theme", text: "{}", base: "{}" }],
  ["storage_write", { key: "fdc:checklist", text: "{}", base: 1 }],
  ["storage_write", { key: "fdc:theme", text: '{"theme":1}' }],
  ["storage_write", { key: "fdc:settings", text: "[]" }],
  ["storage_write", { key: "fdc:theme", text: '{"theme":"night"}' }],
  ["storage_write", { key: "fdc:checklist", text: '{"selectedAircraftId":"c172"}' }],
  ["shared_documents", {}],
  ["storage_write", { key: "fdc:checklist", text: mergedChecklist, base: "" }],
  ["shared_documents", {}],
  ["storage_set_aside", { key: "fdc:nothing", text: "x" }],
  ["storage_set_aside", { key: "fdc:theme", text: 1 }],
  ["storage_set_aside", { key: "fdc:theme", text: "[7]" }, "shape"],
  ["paired_devices", {}],
  ["rename_device", { name: "Tablet" }],
  ["rename_device", { id: "nobody" }],
  ["rename_device", { id: "nobody", name: "Tablet" }],
  ["revoke_device", { id: 1 }],
  ["revoke_device", { id: "nobody" }],
  ["second_screen_status", {}, "shape"],
  ["pair_device", {}, "shape"],
  ...[{}, { port: 0 }, { port: 65536 }, { port: "8740" }, { port: 8740.5 }].map((args): Case => [
    "second_screen_start",
    args,
  ]),
  // The port another program holds is filled in below.
  ["second_screen_start", { port: "held" }],
  ["second_screen_stop", {}],
  ["second_screen_status", {}],
  ["pair_device", {}],
  // The commands of the desktop's window alone: compared once the headless core has them too.
  ["stored_documents", {}, "shape"],
  ["set_window_opacity", { value: "0.5" }],
  ["set_controls", { keys: true }],
  ["set_controls", { keys: true, buttons: false, bindings: { "fly-away": {} } }],
  ["set_controls", { keys: true, buttons: false, bindings: { "tick-item": { key: "space" } } }],
  ["start_control_capture", {}],
  ["start_control_capture", { action: "fly-away" }],
  ["start_control_capture", { action: "next-item" }],
  ["stop_control_capture", {}],
];

/** The commands only the window registers; the headless core answers them as unknown. */
const windowOnly = new Set([
  "stored_documents",
  "set_window_opacity",
  "set_controls",
  "start_control_capture",
  "stop_control_capture",
]);

describe.skipIf(!binary)("the fake core answers like quilmora --headless", () => {
  let folder: string;
  let real: HeadlessCore;
  let held: Server;
  let heldPort: number;
  const fake = new FakeCore();
  const fakeEvents: unknown[] = [];
  const answers: { call: string; fake: Answer; real: Answer; compare: Compare }[] = [];

  beforeAll(async () => {
    folder = mkdtempSync(join(tmpdir(), "quilmora-contract-"));
    held = createServer();
    await new Promise<void>((resolve) => held.listen(0, "0.0.0.0", resolve));
    heldPort = (held.address() as { port: number }).port;
    real = new HeadlessCore(binary!, ["--headless", "--serve", "127.0.0.1:0"], {
      ...process.env,
      HOME: folder,
      XDG_DATA_HOME: join(folder, "data"),
    });
    const url = await real.served();
    // The fake starts where a fresh core does: serving on the same port, no device paired.
    fake.servedPort = Number(new URL(url).port);
    fake.devices = [];
    fake.portsInUse.add(heldPort);
    fake.listen("document-changed", (payload) => fakeEvents.push(payload));
    for (const [command, args, compare = "same"] of cases) {
      const sent = (args as Args).port === "held" ? { port: heldPort } : args;
      answers.push({
        call: `${command} ${JSON.stringify(sent)}`,
        fake: await fakeAnswer(fake, command, sent),
        real: await real.call(command, sent),
        compare,
      });
    }
  }, 30_000);

  afterAll(async () => {
    if (real) expect(await real.stop()).toBe(0);
    held?.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test("the fake knows every command the headless core knows", () => {
    const unknownToFake = answers.filter(
      ({ fake, real }) => !fake.ok && fake.error.startsWith("unknown command") && real.ok,
    );
    expect(unknownToFake.map((each) => each.call)).toEqual([]);
  });

  test("every call is answered alike", () => {
    const compared = answers.filter(
      ({ call, real }) =>
        !windowOnly.has(call.split(" ")[0]) || real.ok || !real.error.startsWith("unknown command"),
    );
    for (const { call, fake, real, compare } of compared) {
      if (compare === "openable") {
        const refusedAsLink = !real.ok && real.error === notOpenableError;
        expect({ call, opened: fake.ok, refusedAsLink }).toEqual({
          call,
          opened: true,
          refusedAsLink: false,
        });
      } else if (compare === "shape" && fake.ok && real.ok) {
        expect({ call, shape: shape(fake.value) }).toEqual({ call, shape: shape(real.value) });
      } else {
        expect({ call, answer: fake }).toEqual({ call, answer: real });
      }
    }
  });

  test("a merged write tells every screen the same document", () => {
    const realChanges = real.events
      .filter((each) => each.event === "document-changed")
      .map((each) => each.payload);
    expect(fakeEvents).toEqual(realChanges);
    expect(fakeEvents).toHaveLength(1);
  });
});
