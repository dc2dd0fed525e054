// The update flow's warnings and errors go to the core's log file; when that fails, the
// interface's own console gets the same text at the same level.

import type { LogLevel } from "../bridge/bridge";

export interface UpdateLog {
  warn(text: string): void;
  error(text: string): void;
}

type ConsoleLevel = Extract<LogLevel, "warn" | "error">;

export function coreLog(
  send: (level: LogLevel, message: string) => Promise<void>,
  fallback: Pick<Console, ConsoleLevel> = console,
): UpdateLog {
  const write = (level: ConsoleLevel, text: string) => {
    let sent: Promise<void>;
    try {
      sent = send(level, text);
    } catch (error) {
      sent = Promise.reject(error);
    }
    sent.catch(() => fallback[level](text));
  };
  return { warn: (text) => write("warn", text), error: (text) => write("error", text) };
}

/** The text of a failure as the core or the platform reported it. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
