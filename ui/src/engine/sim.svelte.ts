// The interface's copy of the latest aircraft state, the simulator status and what the simulator
// said of the variables it cannot give. It listens to nothing itself: the simulator bridge hands
// it each event's payload in arrival order.

import { createSubscriber, SvelteMap } from "svelte/reactivity";
import type { AircraftIdentity } from "./aircraft-match";
import { isRecord, type AircraftState, type SimStatus } from "./profile";
import { simView, type SimConnection, type SimView } from "./sim-view";

/** What the state's arrival means to the checklist: its overrides, and whether any tick moves. */
export interface StateFollower {
  reconcileOverrides(state: AircraftState): void;
  /** Whether every rule of every listed item gives the same result in both states. */
  ticksAgree(before: AircraftState, after: AircraftState): boolean;
}

/** What the simulator said of a watched variable it cannot give. */
export interface VariableProblem {
  /** The simulator that said it: "xplane" or "msfs". */
  source: string;
  problem: string;
}

export class SimStore {
  #follower: StateFollower;
  /** The latest state, read by whoever asks. */
  #latest: AircraftState = {};
  /** The state the views were last told of; replaced only when a tick would move. */
  #told = $state.raw<AircraftState>({});
  #status = $state.raw<SimStatus>({ source: "none", connected: false });
  #problems = new SvelteMap<string, VariableProblem>();
  #identity = $state.raw<AircraftIdentity | null>(null);
  #connection = $state.raw<SimConnection | null>(null);
  #desktopLost = $state(false);
  #dataReturns = $state(0);
  /** Set when a connection is lost: the next state with data is the simulator's coming back. */
  #awaitingReturn = false;
  /** Set while anything reads single values, and then told of every state. */
  #tellValueReaders: (() => void) | undefined;
  #valueReaders = createSubscriber((update) => {
    this.#tellValueReaders = update;
    return () => (this.#tellValueReaders = undefined);
  });

  constructor(follower: StateFollower) {
    this.#follower = follower;
  }

  /**
   * The latest state. A reader in a reactive context is run again only when a rule's result
   * changes: in flight most states move the altitude and the airspeed and no tick at all, and
   * rows and progress rebuilt for each would cost the page for nothing visible.
   */
  get aircraft(): AircraftState {
    void this.#told;
    return this.#latest;
  }

  /**
   * One variable's latest value, undefined while absent. Unlike `aircraft`, a reactive reader
   * runs again on every state: meant for the few views that show live values, such as the
   * editor's rule beside its variable.
   */
  valueOf(key: string): boolean | number | null | undefined {
    this.#valueReaders();
    return Object.hasOwn(this.#latest, key) ? this.#latest[key] : undefined;
  }

  get status(): SimStatus {
    return this.#status;
  }

  /**
   * How many times the simulator's data came back after a lost connection: the ticks it brings
   * then were there before the loss, and are not new ones.
   */
  get dataReturns(): number {
    return this.#dataReturns;
  }

  /** What the pilot is told of the link: demo, connected, why not, or unknown. */
  get view(): SimView {
    return simView(this.#status, this.#connection, this.#desktopLost);
  }

  /** The core's explanation of the link's state, kept until the next one. */
  setConnection(connection: SimConnection): void {
    this.#connection = connection;
  }

  /**
   * A second screen whose road to the desktop is lost cannot know the link: what it last heard
   * may no longer hold. The core tells the whole state again once the road is back.
   */
  setDesktopLost(lost: boolean): void {
    this.#desktopLost = lost;
  }

  /** The aircraft the simulator has loaded; null until it says, and once it no longer knows. */
  get identity(): AircraftIdentity | null {
    return this.#identity;
  }

  /** The simulator names both values null when it disconnects or the source changes. */
  setIdentity(identity: AircraftIdentity): void {
    const known = identity.icao !== null || identity.title !== null;
    this.#identity = known ? identity : null;
  }

  /** The watched variables the simulator cannot give, by key, since the watch or source changed. */
  get problems(): ReadonlyMap<string, VariableProblem> {
    return this.#problems;
  }

  /** Replaces the state as a whole (no merging), then lets the overrides follow it. */
  updateAircraftState(state: AircraftState): void {
    this.#latest = isRecord(state) ? state : {};
    if (this.#awaitingReturn && Object.keys(this.#latest).length > 0) {
      this.#awaitingReturn = false;
      this.#dataReturns++;
    }
    this.#follower.reconcileOverrides(this.#latest);
    if (!this.#follower.ticksAgree(this.#told, this.#latest)) this.#told = this.#latest;
    this.#tellValueReaders?.();
  }

  /** Without a connection there is no state: auto ticks drop, overrides keep their values. */
  setStatus(status: SimStatus): void {
    if (status.source !== this.#status.source) this.#problems.clear();
    if (this.#status.connected && !status.connected) this.#awaitingReturn = true;
    this.#status = status;
    if (!status.connected) {
      this.#latest = this.#told = {};
      this.#tellValueReaders?.();
    }
  }

  /** Keeps what the simulator said of a watched variable, until the watch or the source changes. */
  addVariableProblem(key: string, problem: VariableProblem): void {
    this.#problems.set(key, problem);
  }

  /** The watch changed: what was said of the variables watched before no longer holds. */
  clearVariableProblems(): void {
    this.#problems.clear();
  }
}
