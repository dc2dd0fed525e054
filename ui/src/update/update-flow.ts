// The update flow as the application runs it: the store on the core's update commands, logging
// to the core's log file.

import type { Bridge } from "../bridge/bridge";
import { updateCore } from "./update-core";
import { coreLog } from "./update-log";
import { UpdateStore } from "./update-store.svelte";

export function createUpdateStore(bridge: Bridge, locale: () => string): UpdateStore {
  const core = updateCore(bridge);
  return new UpdateStore(core, coreLog(core.log), { enabled: true, locale });
}
