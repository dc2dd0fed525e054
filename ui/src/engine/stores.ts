// The engine's stores, wired to each other and to the storage. The simulator bridge feeds `sim`;
// views read all three.

import type { DocumentStorage } from "../bridge/storage";
import { ChecklistProgress } from "./autocheck";
import { ChecklistStore } from "./checklist.svelte";
import { SimStore } from "./sim.svelte";

export interface EngineStores {
  checklist: ChecklistStore;
  sim: SimStore;
  progress: ChecklistProgress;
}

export function createEngineStores(storage: DocumentStorage): EngineStores {
  const checklist: ChecklistStore = new ChecklistStore({
    storage,
    liveState: () => sim.aircraft,
  });
  const sim: SimStore = new SimStore(checklist);
  return { checklist, sim, progress: new ChecklistProgress({ checklist, sim }) };
}
