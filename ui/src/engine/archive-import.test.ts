import { zipSync, strToU8 } from "fflate";
import { describe, expect, it } from "vitest";
import { readArchive } from "./archive-import";
import { buildArchive } from "./export";
import { importErrors } from "./import";
import { defaultAircraft } from "./library";
import { profileLimits } from "./limits";
import type { AircraftProfile } from "./profile";

const nested: AircraftProfile = {
  schemaVersion: 1,
  id: "fleet/Élan",
  name: "Élan",
  phases: [{ id: "p", name: "P", items: [{ id: "i", label: "L", action: "A" }] }],
};

describe("reading an archive of profiles", () => {
  it("gives back every profile the export wrote, in its order, folders and all", async () => {
    const profiles = [...defaultAircraft, nested];
    const reading = readArchive(await buildArchive(profiles));
    expect(reading.ok).toBe(true);
    if (!reading.ok) return;
    expect(reading.entries.map((entry) => entry.ok && entry.profile)).toEqual(profiles);
    expect(reading.entries.at(-1)?.name).toBe("fleet/Élan.json");
  });

  it("refuses each bad entry with its reason and keeps the others", () => {
    const good = JSON.stringify(nested);
    const bytes = zipSync({
      "a.json": strToU8(good),
      "broken.json": strToU8("{"),
      "nameless.json": strToU8('{"phases":[{}]}'),
      "notes.txt": strToU8("hello"),
      // Deflated, as other archivers write: read the same as stored entries.
      "packed.json": [strToU8(good), { level: 9 }],
      "__MACOSX/._a.json": strToU8("\u0000"),
    });
    const reading = readArchive(bytes);
    expect(reading).toEqual({
      ok: true,
      entries: [
        { name: "a.json", ok: true, profile: nested },
        {
          name: "broken.json",
          ok: false,
          refusal: { kind: "errors", errors: [importErrors.invalidJson] },
        },
        {
          name: "nameless.json",
          ok: false,
          refusal: { kind: "errors", errors: [importErrors.missingName] },
        },
        { name: "notes.txt", ok: false, refusal: { kind: "notJsonFile" } },
        { name: "packed.json", ok: true, profile: nested },
      ],
    });
  });

  it("refuses an entry past the text limit before extracting it", () => {
    const big = new Uint8Array(profileLimits.text + 1).fill(0x20);
    const reading = readArchive(zipSync({ "big.json": [big, { level: 9 }] }));
    expect(reading).toEqual({
      ok: true,
      entries: [
        {
          name: "big.json",
          ok: false,
          refusal: { kind: "limit", exceeded: { limit: "text", max: profileLimits.text } },
        },
      ],
    });
  });

  it.each([
    ["a JSON text", strToU8('{"name":"x"}')],
    ["nothing", new Uint8Array(0)],
    ["a ZIP cut short", zipSync({ "a.json": strToU8("{}") }).slice(0, 40)],
  ])("is refused as a whole for %s", (_, bytes) => {
    expect(readArchive(bytes)).toEqual({ ok: false, reason: "notZip" });
  });
});
