// The interface's copy of the latest aircraft state and simulator status. It listens to nothing
// itself: the simulator bridge hands it each event's payload in arrival order.

import { isRecord, type AircraftState, type SimStatus } from "./profile";

export interface OverrideReconciler {
  reconcileOverrides(state: AircraftState): void;
}

export class SimStore {
  #reconciler: OverrideReconciler;
  #aircraft = $state.raw<AircraftState>({});
  #status = $state.raw<SimStatus>({ source: "none", connected: false });

  constructor(reconciler: OverrideReconciler) {
    this.#reconciler = reconciler;
  }

  get aircraft(): AircraftState {
    return this.#aircraft;
  }

  get status(): SimStatus {
    return this.#status;
  }

  /** Replaces the state as a whole (no merging), then lets the overrides follow it. */
  updateAircraftState(state: AircraftState): void {
    this.#aircraft = isRecord(state) ? state : {};
    this.#reconciler.reconcileOverrides(this.#aircraft);
  }

  /** Without a connection there is no state: auto ticks drop, overrides keep their values. */
  setStatus(status: SimStatus): void {
    this.#status = status;
    if (!status.connected) this.#aircraft = {};
  }
}
