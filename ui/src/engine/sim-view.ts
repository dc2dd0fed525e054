// What the pilot is told of the simulator link, from the core's "sim-status" and
// "sim-connection" and from this screen's own road to the desktop. The chip, the footer and the
// checklist's status line all read it, so they never disagree.

import { isRecord, type SimStatus } from "./profile";

/** Why a link is where it is, as the core's "sim-connection" says it. */
export const linkReasons = ["connected", "no-data-yet", "no-answer", "refused"] as const;
export type LinkReason = (typeof linkReasons)[number];

/** The core's "sim-connection" payload: `sim-status` explained. */
export interface SimConnection {
  source: string;
  state: "connected" | "connecting" | "disconnected";
  reason: LinkReason;
  /** Where the source is tried; null for the demo and a simulator on this computer. */
  address: string | null;
}

/**
 * What is shown: the demo is never "connected"; a simulator is connected, connecting or
 * disconnected with a reason; and a screen that lost its road to the desktop cannot know.
 */
export type SimView =
  | { kind: "none" }
  | { kind: "demo" }
  | { kind: "unknown"; simulator: string }
  | {
      kind: "simulator";
      simulator: string;
      source: "xplane" | "msfs";
      state: SimConnection["state"];
      reason: LinkReason;
      address: string | null;
    };

/** One word for the view's look: a simulator's link state, or the view's kind. */
export const viewState = (view: SimView): string =>
  view.kind === "simulator" ? view.state : view.kind;

/** The simulators' names as the source selector writes them. */
export const simulatorNames: Readonly<Record<string, string>> = {
  mock: "Demo",
  msfs: "MSFS",
  xplane: "X-Plane",
};

const states: Record<LinkReason, SimConnection["state"]> = {
  connected: "connected",
  "no-data-yet": "connecting",
  "no-answer": "disconnected",
  refused: "disconnected",
};

/**
 * The view of the link. An explanation for another source than the status's (one still on its
 * way) is not used: the status alone then says connected or connecting.
 */
export function simView(
  status: SimStatus,
  connection: SimConnection | null,
  desktopLost = false,
): SimView {
  const { source } = status;
  if (source === "none") return { kind: "none" };
  if (source === "mock") return { kind: "demo" };
  const simulator = simulatorNames[source];
  if (desktopLost) return { kind: "unknown", simulator };
  const explained = connection?.source === source ? connection : null;
  // The status is the newer word on whether data flows.
  const reason: LinkReason = status.connected
    ? "connected"
    : explained && explained.reason !== "connected"
      ? explained.reason
      : "no-data-yet";
  return {
    kind: "simulator",
    simulator,
    source,
    state: states[reason],
    reason,
    address: explained?.address ?? null,
  };
}

/** A well-formed "sim-connection" payload, or null. */
export function simConnectionOf(payload: unknown): SimConnection | null {
  if (!isRecord(payload)) return null;
  const { source, reason, address } = payload;
  if (typeof source !== "string") return null;
  if (!linkReasons.includes(reason as LinkReason)) return null;
  if (address !== null && typeof address !== "string") return null;
  const known = reason as LinkReason;
  return { source, state: states[known], reason: known, address };
}
