import { describe, expect, it } from "vitest";
import type { AircraftIdentity } from "../engine/aircraft-match";
import { AircraftFollowRule, aircraftOffer } from "./aircraft-offer";

const c172 = { id: "c172", name: "Cessna 172", icao: "C172" };
const b738 = { id: "b738", name: "Boeing 737-800", icao: "B738" };
const loaded = (icao: string | null): AircraftIdentity => ({
  source: "xplane",
  icao,
  title: icao && `Aircraft ${icao}`,
});

describe("aircraftOffer", () => {
  it.each([
    ["nothing while the aircraft is unknown", null, c172, null],
    ["nothing while the selection fits", loaded("C172"), c172, null],
    [
      "the profile that fits",
      loaded("B738"),
      c172,
      { kind: "show", identity: loaded("B738"), profile: b738 },
    ],
    [
      "to make one when none fits",
      loaded("A320"),
      c172,
      { kind: "missing", identity: loaded("A320") },
    ],
  ])("%s", (_name, identity, selected, expected) => {
    expect(aircraftOffer(identity, [c172, b738], selected)).toEqual(expected);
  });
});

describe("AircraftFollowRule", () => {
  it("switches once per loaded aircraft and does not overrule the pilot's later pick", () => {
    const rule = new AircraftFollowRule();
    const profiles = [c172, b738];
    const steps = [
      rule.profileToSelect(loaded("B738"), profiles, c172),
      // The pilot went back to the 172 with the 737 still loaded.
      rule.profileToSelect(loaded("B738"), profiles, c172),
      rule.profileToSelect({ ...loaded("B738") }, profiles, c172),
      rule.profileToSelect(null, profiles, c172),
      rule.profileToSelect(loaded("A320"), profiles, c172),
      rule.profileToSelect(loaded("B738"), profiles, c172),
      rule.profileToSelect(loaded("B738"), profiles, b738),
    ];
    expect(steps).toEqual(["b738", undefined, undefined, undefined, undefined, "b738", undefined]);
  });
});
