// The fake twin of the native core for a plain browser and for tests: the same closed command
// table with the same argument checks, and events that the test (or the dev sequence) emits.

import { EventHub, type Bridge, type EventHandler } from "./bridge";
import { controlActions, type ControlAction } from "./control-actions";
import {
  controlAction,
  controlsArg,
  documentKinds,
  isStorable,
  logLevels,
  portArg,
  refuse,
  stringArg,
  watchedVariablesArg,
  type FakeControls,
} from "./fake-core-checks";
import { FakeUpdater } from "./fake-updater";
import { isOpenableUrl, notOpenableError } from "./link-policy";
import { checklistKey } from "./stored-documents";
import {
  parseSimAddress,
  simSources,
  type AddressedSource,
  type SimSource,
  type WatchedVariable,
} from "./sim-link";

export interface FakeDevice {
  id: string;
  name: string;
  pairedAt: number;
  lastSeen: number;
}

export interface FakeCall {
  cmd: string;
  args: Record<string, unknown>;
}

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown;

export class FakeCore implements Bridge {
  readonly calls: FakeCall[] = [];
  readonly stored = new Map<string, string>();
  /** Texts put aside, in order; the n-th of a key is answered as its copy number n. */
  readonly setAside: { key: string; text: string }[] = [];
  readonly opened: string[] = [];
  /** The shared document's latest revision: each write of it makes the next one. */
  sharedRevision = 0;
  selectedSource: SimSource = "mock";
  /** The addresses taken, as the core would use them; a host ending in ".invalid" is not found. */
  readonly simAddresses: Partial<Record<AddressedSource, string>> = {};
  /** The aircraft's own variables last asked for; the mock link gives none of them. */
  watchedVariables: WatchedVariable[] = [];
  alwaysOnTop = true;
  /** The main window's opacity, null until the page sets one. */
  windowOpacity: number | null = null;
  /** The copies the core put aside at start, as "stored_documents" reports them. */
  setAsideAtStart: { key: string; copy: string }[] = [];
  /** The keys and buttons the page asked for; null until it sends them. */
  controls: FakeControls | null = null;
  /** Why desktop-wide keys cannot work here (no X11, say), or null when they can. */
  keysUnavailable: string | null = null;
  /** Key combinations another program holds: binding them is refused. */
  readonly keysTaken = new Set<string>();
  /** The action waiting for a controller button, null when none is. */
  capturing: ControlAction | null = null;
  /** How many controllers are connected: with none, a capture ends at once, as the core's does. */
  controllersConnected = 1;
  updatesEnabled = false;
  version = "0.2.2";
  restarts = 0;
  /** The port served on, null while the second screen is off. */
  servedPort: number | null = null;
  /** Ports another program holds: serving on them is refused. */
  readonly portsInUse = new Set<number>();
  readonly hostAddress = "192.168.1.5";
  pairingCodes = 0;
  /** The paired devices; an iPad paired an hour ago, so that every view has one to show. */
  devices: FakeDevice[] = [
    {
      id: "dev-ipad",
      name: "Safari on iPad",
      pairedAt: Date.now() - 3_600_000,
      lastSeen: Date.now(),
    },
  ];
  #hub = new EventHub();
  /** Answers the update commands, which exist only while updates are enabled. */
  readonly updater = new FakeUpdater((event, payload) => this.emit(event, payload));
  #handlers: Record<string, Handler> = {
    set_sim_source: (args) => {
      const source = stringArg("set_sim_source", args, "source");
      const known = simSources.find((name) => name === source);
      this.selectedSource = known ?? "mock";
      return null;
    },
    set_sim_address: (args) => {
      const source = stringArg("set_sim_address", args, "source");
      const address = stringArg("set_sim_address", args, "address");
      if (source !== "msfs" && source !== "xplane")
        refuse('set_sim_address: the source must be "msfs" or "xplane"');
      // An empty address goes back to the source's default, as in the core.
      if (address === "") {
        delete this.simAddresses[source];
        return null;
      }
      const parsed = parseSimAddress(source, address);
      if ("why" in parsed) refuse(`set_sim_address: ${parsed.why}`);
      if (parsed.host.endsWith(".invalid"))
        refuse(`set_sim_address: cannot find the host "${parsed.host}"`);
      this.simAddresses[source] = address;
      return null;
    },
    // The fake sends every state the page is given: nothing to hold back.
    watch_state: (args) => {
      const variables = args.variables;
      const lists =
        typeof variables === "object" && variables !== null && !Array.isArray(variables)
          ? Object.values(variables)
          : [null];
      const finite = (list: unknown) => Array.isArray(list) && list.every(Number.isFinite);
      if (!lists.every(finite))
        refuse('watch_state: "variables" must map each variable to a list of finite numbers');
      return null;
    },
    watch_variables: (args) => {
      this.watchedVariables = watchedVariablesArg(args);
      return null;
    },
    updates_enabled: () => this.updatesEnabled,
    set_always_on_top: (args) => {
      if (typeof args.value !== "boolean")
        refuse('set_always_on_top: argument "value" must be a boolean');
      this.alwaysOnTop = args.value;
      return null;
    },
    app_version: () => this.version,
    set_window_opacity: (args) => {
      const value = args.value;
      if (typeof value !== "number" || !Number.isFinite(value))
        refuse('set_window_opacity: argument "value" must be a number');
      this.windowOpacity = value;
      return null;
    },
    // No window to uncover or to see through.
    main_view_shown: () => null,
    set_see_through: (args) => {
      if (typeof args.value !== "boolean")
        refuse('set_see_through: argument "value" must be a boolean');
      return null;
    },
    set_dark_preference: (args) => {
      if (typeof args.value !== "boolean")
        refuse('set_dark_preference: argument "value" must be a boolean');
      return null;
    },
    log: (args) => {
      const level = stringArg("log", args, "level");
      if (!logLevels.has(level)) refuse(`log: unknown level "${level}"`);
      stringArg("log", args, "message");
      if ("location" in args) stringArg("log", args, "location");
      return null;
    },
    open_url: (args) => {
      const url = stringArg("open_url", args, "url");
      if (!isOpenableUrl(url)) refuse(notOpenableError);
      this.opened.push(url);
      return null;
    },
    restart: () => {
      this.restarts += 1;
      return null;
    },
    // One screen writes here, so a write with a base merges to its own text.
    storage_write: (args) => {
      const key = stringArg("storage_write", args, "key");
      const kind = documentKinds.get(key) ?? refuse(`storage_write: unknown key "${key}"`);
      const text = stringArg("storage_write", args, "text");
      const merging = "base" in args;
      if (merging) stringArg("storage_write", args, "base");
      if (merging && !kind.shared) refuse(`storage_write: only "${checklistKey}" is merged`);
      if (!isStorable(key, text))
        refuse(`storage_write: "${key}" cannot be saved now; the log says why`);
      this.stored.set(key, text);
      if (!kind.shared) return null;
      const revision = ++this.sharedRevision;
      if (!merging) return null;
      this.emit("document-changed", { key, text, revision });
      return { revision };
    },
    stored_documents: () => ({
      documents: Object.fromEntries(
        [...documentKinds.keys()].flatMap((key) => {
          const text = this.stored.get(key);
          return text === undefined ? [] : [[key, text]];
        }),
      ),
      setAside: structuredClone(this.setAsideAtStart),
    }),
    shared_documents: () => {
      const checklist = this.stored.get(checklistKey);
      return checklist === undefined ? {} : { [checklistKey]: checklist };
    },
    second_screen_start: (args) => {
      const port = portArg(args);
      if (this.portsInUse.has(port))
        refuse(`cannot listen on 0.0.0.0:${port}: Address already in use`);
      this.servedPort = port;
      return { url: this.#servedUrl(), port };
    },
    second_screen_stop: () => {
      this.servedPort = null;
      return null;
    },
    second_screen_status: () => ({
      serving: this.servedPort !== null,
      url: this.servedPort === null ? null : this.#servedUrl(),
      port: this.servedPort,
    }),
    pair_device: () => {
      if (this.servedPort === null) refuse("pair_device: the second screen is off");
      this.pairingCodes += 1;
      return {
        url: `${this.#servedUrl()}#pair=FAKE${this.pairingCodes}`,
        expiresIn: 600,
        shortCode: String(123456 + this.pairingCodes).padStart(6, "0"),
        shortCodeExpiresIn: 120,
      };
    },
    paired_devices: () => structuredClone(this.devices),
    rename_device: (args) => {
      const id = stringArg("rename_device", args, "id");
      const name = stringArg("rename_device", args, "name").slice(0, 64) || "Browser";
      const device = this.devices.find((each) => each.id === id);
      if (!device) refuse(`rename_device: no device "${id}"`);
      else device.name = name;
      this.emit("devices-changed", structuredClone(this.devices));
      return name;
    },
    revoke_device: (args) => {
      const id = stringArg("revoke_device", args, "id");
      if (!this.devices.some((device) => device.id === id))
        refuse(`revoke_device: no device "${id}"`);
      this.devices = this.devices.filter((device) => device.id !== id);
      this.emit("devices-changed", structuredClone(this.devices));
      return null;
    },
    storage_set_aside: (args) => {
      const key = stringArg("storage_set_aside", args, "key");
      if (!documentKinds.has(key)) refuse(`storage_set_aside: unknown key "${key}"`);
      const text = stringArg("storage_set_aside", args, "text");
      this.setAside.push({ key, text });
      const number = this.setAside.filter((entry) => entry.key === key).length;
      return { copy: `fake-core/${key.replace("fdc:", "")}.json.bad-${number}` };
    },
    set_controls: (args) => this.#applyControls(controlsArg(args)),
    start_control_capture: (args) => {
      const name = stringArg("start_control_capture", args, "action");
      const action = controlAction("start_control_capture", name);
      if (this.controllersConnected > 0) this.capturing = action;
      else this.emit("control-capture-failed", { action, reason: "no-controller" });
      return null;
    },
    stop_control_capture: () => {
      this.capturing = null;
      return null;
    },
    update_check: (args) => this.updater.check(args),
    update_install: () => this.updater.install(),
    update_close: () => this.updater.close(),
    update_manual_url: () => this.updater.manualUrl,
  };

  invoke<T = unknown>(cmd: string, args: Args = {}): Promise<T> {
    this.calls.push({ cmd, args });
    const known =
      Object.hasOwn(this.#handlers, cmd) && (this.updatesEnabled || !cmd.startsWith("update_"));
    if (!known) return Promise.reject(new Error(`unknown command "${cmd}"`));
    // As in the window's messages, null arguments are none at all.
    const given: unknown = args ?? {};
    if (typeof given !== "object" || Array.isArray(given))
      return Promise.reject(new Error("arguments must be a JSON object"));
    try {
      return Promise.resolve(this.#handlers[cmd](given as Args) as T);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  // Keys are taken in the order of the actions, as the core's table keeps them.
  #applyControls(controls: FakeControls) {
    this.controls = controls;
    const keys = controlActions.flatMap((action) => controls.bindings[action]?.key ?? []);
    const tried = controls.keys && this.keysUnavailable === null ? keys : [];
    const refused = tried.filter((key) => this.keysTaken.has(key));
    return {
      keys: {
        active: tried.length > refused.length,
        unavailable: controls.keys ? this.keysUnavailable : null,
        refused,
      },
      buttons: { active: controls.buttons },
    };
  }

  #servedUrl(): string {
    return `http://${this.hostAddress}:${this.servedPort}/`;
  }

  listen(event: string, handler: EventHandler): () => void {
    return this.#hub.listen(event, handler);
  }

  /** Publishes an event to the listeners registered now, as the core's worker would. */
  emit(event: string, payload: unknown): void {
    this.#hub.emit(event, payload);
  }
}
