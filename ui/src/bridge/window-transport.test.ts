import { types } from "node:util";
import { afterEach, describe, expect, it } from "vitest";
import { createWindowBridge, createWindowTexts, inWindow } from "./window-transport";

interface TestHost {
  webkit?: unknown;
  __quilmora?: {
    emit(event: string, payload: unknown): void;
    saves?: () => unknown;
  };
  __quilmoraStored?: Record<string, string>;
}

const host = globalThis as TestHost;

afterEach(() => {
  delete host.webkit;
  delete host.__quilmora;
  delete host.__quilmoraStored;
});

it("carries commands and events through the window and publishes the save state", async () => {
  const posted: unknown[] = [];
  host.webkit = {
    messageHandlers: {
      core: { postMessage: (message: unknown) => (posted.push(message), Promise.resolve(null)) },
    },
  };
  host.__quilmoraStored = { "fdc:theme": '{"theme":"day"}' };
  expect(inWindow()).toBe(true);

  const bridge = createWindowBridge();
  const seen: unknown[] = [];
  bridge.listen("sim-status", (payload) => seen.push(payload));
  host.__quilmora!.emit("sim-status", { source: "mock", connected: true });
  expect(seen).toEqual([{ source: "mock", connected: true }]);

  const texts = createWindowTexts(bridge);
  expect(texts.read("fdc:theme")).toBe('{"theme":"day"}');
  texts.write("fdc:theme", '{"theme":"nvg"}');
  expect(host.__quilmora!.saves!()).toEqual({ pending: ["fdc:theme"], failed: [], saved: {} });
  await new Promise((resolve) => setTimeout(resolve, 0));
  expect(host.__quilmora!.saves!()).toEqual({
    pending: [],
    failed: [],
    saved: { "fdc:theme": '{"theme":"nvg"}' },
  });
  expect(posted).toEqual([
    { cmd: "storage_write", args: { key: "fdc:theme", text: '{"theme":"nvg"}' } },
  ]);

  // Another screen's change of the shared checklist arrives as an event.
  host.__quilmora!.emit("document-changed", { key: "fdc:checklist", text: '{"a":1}' });
  expect(texts.read("fdc:checklist")).toBe('{"a":1}');
});

describe("a command the window cannot carry", () => {
  function nested(levels: number): Record<string, unknown> {
    let value: Record<string, unknown> = {};
    for (let level = 1; level < levels; level++) value = { a: value };
    return value;
  }
  const cyclic: Record<string, unknown> = { name: "loop" };
  cyclic.self = { back: cyclic };
  const shared = { id: 1 };

  function bridgeOver(postMessage: (message: unknown) => Promise<unknown>) {
    host.webkit = { messageHandlers: { core: { postMessage } } };
    return createWindowBridge();
  }

  it.each<[string, Record<string, unknown>, RegExp]>([
    ["a function", { callback: () => 1 }, /log: a function cannot be sent/],
    ["a symbol", { tag: Symbol("t") }, /a symbol cannot be sent/],
    ["a big integer", { count: 10n }, /a bigint cannot be sent/],
    ["a map", { table: new Map() }, /only plain objects and arrays/],
    ["a cyclic object", { cyclic }, /contains itself/],
    ["args 128 levels deep, 129 with the message", nested(128), /deeper than 128 levels/],
    ["args 40,000 levels deep", nested(40_000), /deeper than 128 levels/],
  ])("is refused without posting: %s", async (_case, args, reason) => {
    const posted: unknown[] = [];
    const bridge = bridgeOver((message) => (posted.push(message), Promise.resolve(null)));
    await expect(bridge.invoke("log", args)).rejects.toThrow(reason);
    expect(posted).toEqual([]);
  });

  it("posts the deepest message allowed and the same object met twice", async () => {
    const posted: unknown[] = [];
    const bridge = bridgeOver((message) => (posted.push(message), Promise.resolve("ok")));
    await expect(bridge.invoke("log", nested(127))).resolves.toBe("ok");
    await expect(bridge.invoke("log", { a: shared, b: [shared, null, undefined] })).resolves.toBe(
      "ok",
    );
    expect(posted).toHaveLength(2);
  });

  it("posts a store's reactive state (a Proxy) as a plain copy", async () => {
    const posted: { args: unknown }[] = [];
    const bridge = bridgeOver((message) => (posted.push(message as never), Promise.resolve(null)));
    const reactive = new Proxy({ keys: true, bindings: new Proxy({ a: [1] }, {}) }, {});
    await bridge.invoke("set_controls", reactive);
    expect(posted[0].args).toEqual({ keys: true, bindings: { a: [1] } });
    expect(types.isProxy(posted[0].args)).toBe(false);
    expect(types.isProxy((posted[0].args as { bindings: object }).bindings)).toBe(false);
  });

  it("rejects when posting throws, and passes the core's refusal on", async () => {
    const throwing = bridgeOver(() => {
      throw new DOMException("could not be cloned", "DataCloneError");
    });
    await expect(throwing.invoke("app_version")).rejects.toThrow("could not be cloned");
    const refusing = bridgeOver(() => Promise.reject(new Error('unknown command "x"')));
    await expect(refusing.invoke("x")).rejects.toThrow('unknown command "x"');
  });
});
