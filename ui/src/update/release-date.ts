// Release dates arrive as the update server writes them; the interface keeps ISO 8601.

import { twoDigits } from "../catalogue/numbers";

// "2025-03-07 9:05:00.0 +01:00:00": a blank or "T" before the hour, an hour of one digit, a
// fraction, blanks before the offset and seconds in it are all accepted.
const serverDate =
  /^(\d{4})-(\d{2})-(\d{2})[ T](\d{1,2}):(\d{2}):(\d{2})(?:\.\d+)?[ \t]*([+-])(\d{2}):(\d{2})(?::\d{2})?$/;

/**
 * The date in ISO 8601 with its offset ("2025-03-07T09:05:00+01:00"), or as given when it is in
 * another form a date reader understands; none when it cannot be read.
 */
export function normaliseReleaseDate(text: string | null | undefined): string | undefined {
  if (!text) return undefined;
  const parts = serverDate.exec(text);
  if (parts) {
    const [, year, month, day, hour, minutes, seconds, sign, offsetHours, offsetMinutes] = parts;
    return `${year}-${month}-${day}T${twoDigits(Number(hour))}:${minutes}:${seconds}${sign}${offsetHours}:${offsetMinutes}`;
  }
  return Number.isNaN(Date.parse(text)) ? undefined : text;
}

const calendarDay = /^(\d{4})-(\d{2})-(\d{2})/;

function dateFormat(language: string, timeZone?: string): Intl.DateTimeFormat {
  const options: Intl.DateTimeFormatOptions = { year: "numeric", month: "long", day: "numeric" };
  try {
    return new Intl.DateTimeFormat(language, { ...options, timeZone });
  } catch {
    return new Intl.DateTimeFormat("en", { ...options, timeZone });
  }
}

/**
 * The release's day in the pilot's language ("March 7, 2025", "7 mars 2025"). An ISO date is
 * shown on the day it names, whatever the offset and the computer's time zone.
 */
export function formatReleaseDate(date: string, language: string): string | undefined {
  const day = calendarDay.exec(date);
  if (day) {
    const [, year, month, dayOfMonth] = day.map(Number);
    const utc = new Date(Date.UTC(year, month - 1, dayOfMonth));
    return Number.isNaN(utc.getTime()) ? undefined : dateFormat(language, "UTC").format(utc);
  }
  const parsed = new Date(date);
  return Number.isNaN(parsed.getTime()) ? undefined : dateFormat(language).format(parsed);
}
