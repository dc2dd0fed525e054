// The application's one instance of each engine store, wired to each other and to the storage.
// The simulator bridge feeds `sim`; views read all three.

import { appStorage } from "../bridge/app-bridge";
import { ChecklistProgress } from "./autocheck";
import { ChecklistStore } from "./checklist.svelte";
import { SimStore } from "./sim.svelte";

export const checklist: ChecklistStore = new ChecklistStore({
  storage: appStorage(),
  liveState: () => sim.aircraft,
});
export const sim: SimStore = new SimStore(checklist);
export const progress = new ChecklistProgress({ checklist, sim });
