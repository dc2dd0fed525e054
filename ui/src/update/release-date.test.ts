import { describe, expect, it } from "vitest";
import { formatReleaseDate, normaliseReleaseDate } from "./release-date";

describe("normaliseReleaseDate", () => {
  it.each([
    [
      "server form with fraction and offset",
      "2025-01-31 23:59:59.123 -05:00",
      "2025-01-31T23:59:59-05:00",
    ],
    [
      "one-digit hour, offset seconds",
      "2025-03-07 9:05:00.0 +01:00:00",
      "2025-03-07T09:05:00+01:00",
    ],
    ["T, no fraction, no blank", "2025-03-07T09:05:00+01:00", "2025-03-07T09:05:00+01:00"],
    ["UTC letter: readable, kept", "2025-01-31T08:00:00Z", "2025-01-31T08:00:00Z"],
    ["date only: readable, kept", "2025-01-31", "2025-01-31"],
    ["unreadable", "last Tuesday-ish", undefined],
    ["empty", "", undefined],
    ["none", undefined, undefined],
    ["null", null, undefined],
  ])("%s", (_name, text, expected) => {
    expect(normaliseReleaseDate(text)).toBe(expected);
  });
});

describe("formatReleaseDate", () => {
  it.each([
    ["2025-03-07T09:05:00+01:00", "en", "March 7, 2025"],
    ["2025-03-07T09:05:00+01:00", "fr", "7 mars 2025"],
    // Already 1 February in UTC, still the 31st where it was released.
    ["2025-01-31T23:59:59-05:00", "en", "January 31, 2025"],
    ["2025-03-07T09:05:00+01:00", "not a language tag!", "March 7, 2025"],
  ])("%s in %s", (date, language, expected) => {
    expect(formatReleaseDate(date, language)).toBe(expected);
  });
});
