import { describe, expect, it, vi } from "vitest";
import { startServedPage, type ServedEnvironment, type ServedStart } from "./served-page";
import type { SocketLike } from "./socket-transport";

type Answer = { status: number; body: string } | "network error";

class FakeSocket implements SocketLike {
  onopen: (() => void) | null = null;
  onclose: (() => void) | null = null;
  onmessage: ((message: { data: unknown }) => void) | null = null;
  sent: { id: number; cmd: string }[] = [];
  send(data: string): void {
    this.sent.push(JSON.parse(data));
  }
  answer(value: unknown): void {
    const { id } = this.sent.at(-1)!;
    this.onmessage?.({ data: JSON.stringify({ id, ok: true, value }) });
  }
}

/** A served origin answering "/session" and "/pair" as told, its sockets held by the test. */
function servedOrigin(session: Answer, pair: Answer = { status: 200, body: "{}" }, hash = "") {
  const requests: string[] = [];
  const sockets: FakeSocket[] = [];
  const addresses: string[] = [];
  const pauses: (() => void)[] = [];
  localStorage.clear();
  const env: ServedEnvironment = {
    fetch: (input, init) => {
      requests.push(init?.body ? `${init.method} ${input} ${String(init.body)}` : input);
      const answer = input === "/pair" ? pair : session;
      return answer === "network error"
        ? Promise.reject(new TypeError("Failed to fetch"))
        : Promise.resolve(new Response(answer.body, { status: answer.status }));
    },
    location: { hash, host: "192.168.1.5:8740", protocol: "http:", pathname: "/", search: "" },
    replaceUrl: (url) => addresses.push(url),
    traits: async () => ({
      userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) Chrome/126.0 Mobile Safari/537.36",
    }),
    storage: localStorage,
    socket: {
      open: () => {
        const socket = new FakeSocket();
        sockets.push(socket);
        return socket;
      },
      wait: (_ms, then) => void pauses.push(then),
    },
  };
  return { env, requests, sockets, addresses, pauses };
}

const paired = (on: boolean, role?: string): Answer => ({
  status: 200,
  body: JSON.stringify(on && role ? { paired: on, role } : { paired: on }),
});

describe("starting a served page", () => {
  it.each<[string, Answer]>([
    ["a missing session", { status: 404, body: "" }],
    ["a page in place of the session", { status: 200, body: "<!doctype html>" }],
    ["a session without its answer", { status: 200, body: "{}" }],
    ["no server at all", "network error"],
  ])("runs on the fake core after %s", async (_case, session) => {
    const { env } = servedOrigin(session);
    await expect(startServedPage(env)).resolves.toEqual({ outcome: "not-served" });
  });

  it.each<[string, Answer, string]>([
    ["a code used or expired", { status: 403, body: '{"error":"unknown code"}' }, "pairing-failed"],
    ["too many attempts", { status: 429, body: '{"error":"slow down"}' }, "too-many-attempts"],
    ["no answer", "network error", "pairing-failed"],
  ])("says why pairing failed after %s, and forgets the code", async (_case, pair, outcome) => {
    const { env, addresses } = servedOrigin(paired(false), pair, "#pair=K7Q2");
    await expect(startServedPage(env)).resolves.toEqual({ outcome });
    expect(addresses).toEqual(["/"]);
  });

  it("asks to be paired when the core does not know this browser", async () => {
    const { env, sockets } = servedOrigin(paired(false));
    await expect(startServedPage(env)).resolves.toEqual({ outcome: "unpaired" });
    expect(sockets).toEqual([]);
  });

  it("pairs with the code in its address, then starts on the core's shared documents", async () => {
    const { env, requests, sockets, addresses, pauses } = servedOrigin(
      paired(false),
      { status: 200, body: '{"device":{"id":"d1","name":"Chrome on Android"}}' },
      "#pair=K7Q2",
    );
    localStorage.setItem("fdc:theme", '{"theme":"day"}');
    const starting = startServedPage(env);
    await vi.waitFor(() => expect(sockets).toHaveLength(1));
    expect(requests).toEqual(["/session", 'POST /pair {"code":"K7Q2","name":"Chrome on Pixel 8"}']);
    expect(addresses).toEqual(["/"]);

    sockets[0].onopen!();
    await vi.waitFor(() =>
      expect(sockets[0].sent).toEqual([{ id: 1, cmd: "shared_documents", args: {} }]),
    );
    sockets[0].answer({ "fdc:checklist": '{"a":1}', "fdc:settings": "{}" });
    const started = await starting;
    if (started.outcome !== "connected") throw new Error(started.outcome);
    const { texts, bridge } = started;
    expect([
      texts.read("fdc:checklist"),
      texts.read("fdc:theme"),
      texts.read("fdc:settings"),
    ]).toEqual(['{"a":1}', '{"theme":"day"}', null]);

    // Back after a lost connection, the page takes up what changed meanwhile.
    const changed: string[] = [];
    texts.onChanged!("fdc:checklist", () => changed.push(texts.read("fdc:checklist")!));
    sockets[0].onclose!();
    expect(bridge.state).toBe("offline");
    pauses.shift()!();
    sockets[1].onopen!();
    expect(sockets[1].sent.map((message) => message.cmd)).toEqual(["shared_documents"]);
    sockets[1].answer({ "fdc:checklist": '{"a":2}' });
    await vi.waitFor(() => expect(changed).toEqual(['{"a":2}']));
  });

  it.each<[string, Answer, string, string[]]>([
    ["a paired device keeps its pairing", paired(true, "second"), "#pair=K7Q2", []],
    ["the window spends its own code however it was paired", paired(true), "#window=W1", ["W1"]],
    ["a stray code leaves the window as it is", paired(true, "main"), "#pair=K7Q2", []],
  ])("spends a code only where it changes something: %s", async (_case, session, hash, spent) => {
    const { env, requests, sockets } = servedOrigin(session, { status: 403, body: "{}" }, hash);
    let started: ServedStart | undefined;
    void startServedPage(env).then((outcome) => (started = outcome));
    // Past pairing, the page either opens its socket or gives up.
    await vi.waitFor(() => expect(started ?? sockets[0]).toBeDefined());
    const posts = requests.filter((request) => request.startsWith("POST"));
    expect(posts.map((post) => JSON.parse(post.slice("POST /pair ".length)).code)).toEqual(spent);
  });

  it("as the core's own window, is the main screen and keeps every document in the core", async () => {
    const { env, requests, sockets } = servedOrigin(
      paired(false),
      { status: 200, body: '{"device":{"id":"w1","name":"Edge on Windows","role":"main"}}' },
      "#window=W1",
    );
    localStorage.setItem("fdc:settings", '{"from":"the browser"}');
    const starting = startServedPage(env);
    await vi.waitFor(() => expect(sockets).toHaveLength(1));
    sockets[0].onopen!();
    await vi.waitFor(() =>
      expect(sockets[0].sent).toEqual([{ id: 1, cmd: "stored_documents", args: {} }]),
    );
    sockets[0].answer({
      documents: { "fdc:checklist": '{"a":1}', "fdc:settings": '{"from":"the core"}', x: 3 },
      setAside: [{ key: "fdc:theme", copy: "C:\\data\\theme.json.bad-1" }],
    });
    const started = await starting;
    if (started.outcome !== "connected") throw new Error(started.outcome);
    expect(started.role).toBe("main");
    const { texts } = started;
    expect([texts.read("fdc:checklist"), texts.read("fdc:settings"), texts.read("x")]).toEqual([
      '{"a":1}',
      '{"from":"the core"}',
      null,
    ]);
    expect(texts.asideCopies()).toEqual([{ key: "fdc:theme", copy: "C:\\data\\theme.json.bad-1" }]);

    texts.write("fdc:theme", '{"theme":"night"}');
    await vi.waitFor(() =>
      expect(sockets[0].sent.at(-1)).toEqual({
        id: 2,
        cmd: "storage_write",
        args: { key: "fdc:theme", text: '{"theme":"night"}' },
      }),
    );
    expect(localStorage.getItem("fdc:theme")).toBeNull();
    expect(requests.filter((request) => request === "/session")).toHaveLength(1);
  });

  it("reloaded as the main window, asks the session its role", async () => {
    const { env, sockets } = servedOrigin(paired(true, "main"));
    const starting = startServedPage(env);
    await vi.waitFor(() => expect(sockets).toHaveLength(1));
    sockets[0].onopen!();
    await vi.waitFor(() => expect(sockets[0].sent).toHaveLength(1));
    sockets[0].answer({ documents: {}, setAside: [] });
    await expect(starting).resolves.toMatchObject({ outcome: "connected", role: "main" });
  });
});
