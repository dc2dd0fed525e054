// The interface's copy of the latest aircraft state and simulator status. It listens to nothing
// itself: the simulator bridge hands it each event's payload in arrival order.

import { createSubscriber } from "svelte/reactivity";
import { isRecord, type AircraftState, type SimStatus } from "./profile";

/** What the state's arrival means to the checklist: its overrides, and whether any tick moves. */
export interface StateFollower {
  reconcileOverrides(state: AircraftState): void;
  /** Whether every rule of every listed item gives the same result in both states. */
  ticksAgree(before: AircraftState, after: AircraftState): boolean;
}

export class SimStore {
  #follower: StateFollower;
  /** The latest state, read by whoever asks. */
  #latest: AircraftState = {};
  /** The state the views were last told of; replaced only when a tick would move. */
  #told = $state.raw<AircraftState>({});
  #status = $state.raw<SimStatus>({ source: "none", connected: false });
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

  /** Replaces the state as a whole (no merging), then lets the overrides follow it. */
  updateAircraftState(state: AircraftState): void {
    this.#latest = isRecord(state) ? state : {};
    this.#follower.reconcileOverrides(this.#latest);
    if (!this.#follower.ticksAgree(this.#told, this.#latest)) this.#told = this.#latest;
    this.#tellValueReaders?.();
  }

  /** Without a connection there is no state: auto ticks drop, overrides keep their values. */
  setStatus(status: SimStatus): void {
    this.#status = status;
    if (!status.connected) {
      this.#latest = this.#told = {};
      this.#tellValueReaders?.();
    }
  }
}
