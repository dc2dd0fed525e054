// The status line's words for each view of the simulator link.

import type { MessageKey } from "../catalogue/catalogue.svelte";
import type { LinkReason, SimView } from "../engine/sim-view";

export interface StatusText {
  key: MessageKey;
  values: Record<string, string>;
}

const withAddress: Record<LinkReason, MessageKey> = {
  connected: "simLink.connectedTo",
  "no-data-yet": "simLink.connectingTo",
  "no-answer": "simLink.noAnswerFrom",
  refused: "simLink.refusedBy",
};

const withoutAddress: Record<LinkReason, MessageKey> = {
  connected: "simLink.connected",
  "no-data-yet": "simLink.connecting",
  "no-answer": "simLink.noAnswer",
  refused: "simLink.refused",
};

/** What the line says; null when there is no source to speak of. */
export function statusText(view: SimView): StatusText | null {
  switch (view.kind) {
    case "none":
      return null;
    case "demo":
      return { key: "simLink.demoLine", values: {} };
    case "unknown":
      return { key: "simLink.unknown", values: { simulator: view.simulator } };
    case "simulator": {
      const { simulator, address, reason } = view;
      // Without an address MSFS is looked for on this computer, which needs the pilot's hand
      // wherever the simulator runs elsewhere.
      if (view.source === "msfs" && address === null && reason !== "connected")
        return { key: "simLink.msfsNoAddress", values: {} };
      if (address === null) return { key: withoutAddress[reason], values: { simulator } };
      return { key: withAddress[reason], values: { simulator, address } };
    }
  }
}
