import { twoDigits } from "../catalogue/numbers";

/** What the footer clock reads before its first refresh. */
export const unsetClock = "--:--:--";

/** Hours, minutes and seconds in UTC on a 24-hour clock. */
export function formatUtc(time: Date): string {
  return [time.getUTCHours(), time.getUTCMinutes(), time.getUTCSeconds()].map(twoDigits).join(":");
}
