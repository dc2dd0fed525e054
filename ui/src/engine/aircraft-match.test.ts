import { describe, expect, it } from "vitest";
import {
  matchEntriesFromText,
  matchesIdentity,
  matchingProfile,
  type AircraftIdentity,
} from "./aircraft-match";

const loaded = (icao: string | null, title: string | null): AircraftIdentity => ({
  source: "xplane",
  icao,
  title,
});

describe("matchesIdentity", () => {
  it.each<[string, { icao?: string; match?: string[] }, AircraftIdentity, boolean]>([
    ["the same ICAO code", { icao: "B738" }, loaded("B738", null), true],
    ["the ICAO code in another case", { icao: "b738" }, loaded("B738", "x"), true],
    ["another ICAO code", { icao: "B737" }, loaded("B738", "Boeing 737-800"), false],
    ["no ICAO code reported", { icao: "B738" }, loaded(null, "Boeing B738"), false],
    ["an extra code equal to the ICAO code", { match: ["b38m"] }, loaded("B38M", null), true],
    ["an extra word of the title", { match: ["zibo"] }, loaded(null, "Boeing 737 ZIBO Mod"), true],
    ["a word between punctuation", { match: ["800X"] }, loaded("", "Boeing 737-800X"), true],
    ["only part of a title word", { match: ["zib"] }, loaded(null, "Boeing ZIBO"), false],
    ["a blank extra entry", { match: [" "] }, loaded(null, "Boeing 737"), false],
    ["no ICAO code and no entries", {}, loaded("B738", "B738"), false],
  ])("%s: %s", (_name, profile, identity, expected) => {
    expect(matchesIdentity(profile, identity)).toBe(expected);
  });
});

describe("matchingProfile", () => {
  it("gives the first profile that fits, in the order listed", () => {
    const profiles = [
      { id: "c172", icao: "C172" },
      { id: "mine", match: ["B738"] },
      { id: "b738", icao: "B738" },
    ];
    expect(matchingProfile(profiles, loaded("B738", null))?.id).toBe("mine");
    expect(matchingProfile(profiles, loaded("A320", null))).toBeUndefined();
  });
});

describe("matchEntriesFromText", () => {
  it.each<[string, string, string[]]>([
    ["a list with spaces", "B737, B739 ,Zibo", ["B737", "B739", "Zibo"]],
    ["blanks and repeats in any case", " , b737,,B737 ", ["b737"]],
    ["nothing", "   ", []],
  ])("%s", (_name, text, entries) => {
    expect(matchEntriesFromText(text)).toEqual(entries);
  });

  it("keeps at most 64 entries of at most 200 characters", () => {
    const many = Array.from({ length: 70 }, (_, i) => `C${i}`).join(",");
    expect(matchEntriesFromText(many)).toHaveLength(64);
    expect(matchEntriesFromText("x".repeat(250))).toEqual(["x".repeat(200)]);
  });
});
