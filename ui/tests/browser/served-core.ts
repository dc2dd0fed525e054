// The core as a served page meets it, played by the test: "/session", "/pair" and the "/bridge"
// socket, answering the commands a second screen sends and recording them.

import type { BrowserContext, WebSocketRoute } from "playwright-core";

export interface ServedCoreOptions {
  paired: boolean;
  /** The status of "/pair"; 200 pairs. */
  pairStatus?: number;
  /** The shared checklist the core holds. */
  checklist?: string;
}

export class ServedCore {
  /** Every command, as "cmd {args}", in order. */
  readonly commands: string[] = [];
  readonly pairings: unknown[] = [];
  checklist: string | undefined;
  #paired: boolean;
  #pairStatus: number;
  #sockets: WebSocketRoute[] = [];

  constructor({ paired, pairStatus = 200, checklist }: ServedCoreOptions) {
    this.#paired = paired;
    this.#pairStatus = pairStatus;
    this.checklist = checklist;
  }

  /** Answers the core's addresses in `context`, before the page loads. */
  async serve(context: BrowserContext): Promise<void> {
    await context.route("**/session", (route) =>
      route.fulfill({ json: { paired: this.#paired }, headers: { "Cache-Control": "no-store" } }),
    );
    await context.route("**/pair", (route) => {
      this.pairings.push(route.request().postDataJSON());
      const paired = this.#pairStatus === 200;
      this.#paired ||= paired;
      return route.fulfill({
        status: this.#pairStatus,
        json: paired ? { device: { id: "d1", name: "x" } } : { error: "unknown pairing code" },
      });
    });
    await context.routeWebSocket(/\/bridge$/, (socket) => this.#connect(socket));
  }

  /** Publishes an event to every connected page. */
  publish(event: string, payload: unknown): void {
    for (const socket of this.#sockets) socket.send(JSON.stringify({ event, payload }));
  }

  /** Drops every connection, as a desktop that went away would. */
  async drop(): Promise<void> {
    const sockets = this.#sockets.splice(0);
    for (const socket of sockets) await socket.close();
  }

  #connect(socket: WebSocketRoute): void {
    this.#sockets.push(socket);
    socket.onMessage((data) => this.#answer(socket, JSON.parse(String(data))));
    socket.send(
      JSON.stringify({ event: "sim-status", payload: { source: "xplane", connected: true } }),
    );
    socket.send(JSON.stringify({ event: "aircraft-state", payload: {} }));
  }

  #answer(socket: WebSocketRoute, { id, cmd, args }: { id: number; cmd: string; args: never }) {
    this.commands.push(`${cmd} ${JSON.stringify(args)}`);
    const reply = (value: unknown) => socket.send(JSON.stringify({ id, ok: true, value }));
    switch (cmd) {
      case "shared_documents":
        return reply(this.checklist === undefined ? {} : { "fdc:checklist": this.checklist });
      case "app_version":
        return reply("0.2.2");
      case "updates_enabled":
        return reply(true);
      case "storage_write":
        return this.#write(args, reply);
      default:
        return reply(null);
    }
  }

  // One screen writes at a time here, so a write's text is its own merge.
  #write(args: { key: string; text: string; base?: string }, reply: (value: unknown) => void) {
    if (args.base === undefined) return reply(null);
    this.checklist = args.text;
    reply({ text: args.text });
    this.publish("document-changed", { key: args.key, text: args.text });
  }
}
