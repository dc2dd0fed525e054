import { describe, expect, it } from "vitest";
import { defaultAircraft } from "../engine/library";
import type { AircraftProfile } from "../engine/profile";
import { matchAircraft } from "./aircraft-search";
import { entryNumber } from "../catalogue/numbers";
import { formatUtc } from "./utc-clock";

describe("matchAircraft", () => {
  const custom: AircraftProfile = { schemaVersion: 1, id: "x", name: "My Airbus", phases: [] };
  const heavy: AircraftProfile = {
    schemaVersion: 1,
    id: "y",
    name: "Heavy",
    icao: "a321",
    phases: [],
  };
  const all = [...defaultAircraft, custom, heavy];
  const ids = (search: string) => matchAircraft(all, search).map((profile) => profile.id);

  it.each([
    ["a32", ["a320", "y"]],
    [" A32 ", ["a320", "y"]],
    ["a20n", ["a320"]],
    ["airbus", ["a320", "x"]],
    ["cessna", ["c172", "c152", "c208"]],
    ["zzz", []],
  ])("%j lists %j", (search, expected) => {
    expect(ids(search)).toEqual(expected);
  });

  it("lists every aircraft in store order for a blank search", () => {
    expect(ids("   ")).toEqual(all.map((profile) => profile.id));
  });
});

describe("entryNumber", () => {
  it("numbers list entries from 1 with at least two digits", () => {
    expect([0, 11, 99].map(entryNumber)).toEqual(["01", "12", "100"]);
  });
});

describe("formatUtc", () => {
  it("reads UTC hours, minutes and seconds with two digits each", () => {
    expect(formatUtc(new Date("2025-03-07T05:04:09+02:00"))).toBe("03:04:09");
    expect(formatUtc(new Date("2025-03-07T23:59:59Z"))).toBe("23:59:59");
  });
});
