// The update flow's side of the bridge: the core's update commands, its progress event and the
// core commands the flow uses.

import { coreCommands, type Bridge, type LogLevel } from "../bridge/bridge";

export const updateProgressEvent = "update-progress";

export interface UpdateCore {
  /** The core's answer: null when there is no newer release, else the release found. */
  check(headers: Record<string, string>): Promise<unknown>;
  /** Forgets the release the last check found. */
  close(): Promise<void>;
  /** Downloads, verifies and installs the pending release, reporting each progress event. */
  install(onProgress: (event: unknown) => void): Promise<void>;
  restart(): Promise<void>;
  manualDownloadUrl(): Promise<string>;
  openUrl(url: string): Promise<void>;
  log(level: LogLevel, message: string): Promise<void>;
}

export function updateCore(bridge: Bridge): UpdateCore {
  const facilities = coreCommands(bridge);
  return {
    check: (headers) => bridge.invoke("update_check", { headers }),
    close: () => bridge.invoke("update_close"),
    async install(onProgress) {
      // Subscribed first: the core sends the events before it answers.
      const stop = bridge.listen(updateProgressEvent, onProgress);
      try {
        await bridge.invoke("update_install");
      } finally {
        stop();
      }
    },
    restart: () => facilities.restart(),
    manualDownloadUrl: () => bridge.invoke<string>("update_manual_url"),
    openUrl: (url) => facilities.openUrl(url),
    log: (level, message) => facilities.log(level, message),
  };
}
