import { describe, expect, it } from "vitest";
import type { Wait } from "./core-texts";
import { SocketTransport, type SocketLike } from "./socket-transport";

class FakeSocket implements SocketLike {
  onopen: (() => void) | null = null;
  onclose: (() => void) | null = null;
  onmessage: ((message: { data: unknown }) => void) | null = null;
  sent: { id: number; cmd: string; args: unknown }[] = [];

  send(data: string): void {
    this.sent.push(JSON.parse(data));
  }
  deliver(message: unknown): void {
    this.onmessage?.({ data: typeof message === "string" ? message : JSON.stringify(message) });
  }
}

const settle = async () => {
  for (let turn = 0; turn < 10; turn++) await Promise.resolve();
};

/** A bridge whose sockets, pauses and pairing answer the test controls. */
function socketTransport(paired: boolean | undefined = true) {
  const sockets: FakeSocket[] = [];
  const pauses: number[] = [];
  const due: (() => void)[] = [];
  const wait: Wait = (ms, then) => (pauses.push(ms), due.push(then));
  const opened: string[] = [];
  const bridge = new SocketTransport("ws://desk:8740/bridge", {
    open: (url) => {
      opened.push(url);
      const socket = new FakeSocket();
      sockets.push(socket);
      return socket;
    },
    wait,
    stillPaired: () => Promise.resolve(paired),
    openHere: (url) => opened.push(`here ${url}`),
  });
  const states: string[] = [];
  bridge.onState(() => states.push(bridge.state));
  const latest = () => sockets.at(-1)!;
  return { bridge, sockets, latest, pauses, states, opened, passPause: () => due.shift()!() };
}

describe("SocketTransport", () => {
  it("routes each answer to its call by number and each event to its listeners", async () => {
    const { bridge, latest } = socketTransport();
    latest().onopen!();
    const version = bridge.invoke("app_version");
    const write = bridge.invoke("storage_write", { key: "k" });
    expect(latest().sent).toEqual([
      { id: 1, cmd: "app_version", args: {} },
      { id: 2, cmd: "storage_write", args: { key: "k" } },
    ]);
    const seen: unknown[] = [];
    bridge.listen("devices-changed", (payload) => seen.push(payload));

    latest().deliver({ id: 2, ok: false, error: 'storage_write: unknown key "k"' });
    latest().deliver("not json");
    latest().deliver({ id: 99, ok: true, value: 1 });
    latest().deliver({ event: "devices-changed", payload: [] });
    latest().deliver({ id: 1, ok: true, value: "0.2.2" });
    await expect(version).resolves.toBe("0.2.2");
    await expect(write).rejects.toThrow('unknown key "k"');
    expect(seen).toEqual([[]]);
  });

  it("gives a later listener the latest status and state the core replayed", () => {
    const { bridge, latest } = socketTransport();
    latest().onopen!();
    latest().deliver({ event: "sim-status", payload: { source: "mock", connected: false } });
    latest().deliver({ event: "sim-status", payload: { source: "mock", connected: true } });
    latest().deliver({ event: "update-progress", payload: 5 });
    const seen: unknown[] = [];
    bridge.listen("sim-status", (payload) => seen.push(payload));
    bridge.listen("update-progress", (payload) => seen.push(payload));
    expect(seen).toEqual([{ source: "mock", connected: true }]);
  });

  it("opens a page's links in the browser itself", async () => {
    const { bridge, latest, opened } = socketTransport();
    await expect(bridge.invoke("open_url", { url: "https://example.org/" })).resolves.toBeNull();
    await expect(bridge.invoke("open_url", { url: "file:///etc" })).rejects.toThrow("only http");
    expect(opened.slice(1)).toEqual(["here https://example.org/"]);
    expect(latest().sent).toEqual([]);
  });

  it("fails calls while offline and opens again after growing pauses, capped at ten seconds", async () => {
    const { bridge, sockets, latest, pauses, states, passPause } = socketTransport(undefined);
    latest().onopen!();
    const lost = bridge.invoke("app_version");
    const reconnected: string[] = [];
    bridge.onReconnect(() => reconnected.push(bridge.state));

    latest().onclose!();
    await expect(lost).rejects.toThrow("connection to the desktop was lost");
    await expect(bridge.invoke("app_version")).rejects.toThrow("cannot be reached");
    for (let attempt = 0; attempt < 6; attempt++) {
      passPause();
      latest().onclose!();
      await settle();
    }
    expect(pauses).toEqual([500, 1000, 2000, 4000, 8000, 10_000, 10_000]);
    expect(reconnected).toEqual([]);

    passPause();
    latest().onopen!();
    expect([states, reconnected, sockets.length]).toEqual([
      ["online", "offline", "online"],
      ["online"],
      8,
    ]);
    latest().onclose!();
    expect(pauses.at(-1)).toBe(500);
  });

  it("stops trying once the core no longer knows this browser", async () => {
    const { bridge, latest, pauses } = socketTransport(false);
    const settled = bridge.settled();
    latest().onclose!();
    await expect(settled).resolves.toBe("unpaired");
    expect([bridge.state, pauses]).toEqual(["unpaired", []]);
  });
});
