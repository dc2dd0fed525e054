import { afterEach, expect, it } from "vitest";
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
});
