import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  archiveFileName,
  archivePlaces,
  buildArchive,
  downloadArchive,
  downloadProfile,
  offerDownload,
  profileFileName,
  profileText,
} from "./export";
import { defaultAircraft } from "./library";
import type { AircraftProfile } from "./profile";

interface ZipEntry {
  name: string;
  flags: number;
  method: number;
  time: number[];
  extra: string;
  dir: boolean;
  text: string;
}

const workDir = mkdtempSync(join(tmpdir(), "quilmora-zip-"));
afterAll(() => rmSync(workDir, { recursive: true, force: true }));

// Python's zipfile, a reader we did not write, checks every CRC and lists what it reads.
const reader = `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    entries = [dict(name=i.filename, flags=i.flag_bits, method=i.compress_type, time=list(i.date_time),
                    extra=i.extra.hex(), dir=i.is_dir(), text=z.read(i).decode("utf-8")) for i in z.infolist()]
    print(json.dumps(dict(bad=z.testzip(), comment=z.comment.hex(), entries=entries)))
`;

function readZip(bytes: Uint8Array): ZipEntry[] {
  const file = join(workDir, `${Math.random().toString(36).slice(2)}.zip`);
  writeFileSync(file, bytes);
  const report = JSON.parse(execFileSync("python3", ["-c", reader, file], { encoding: "utf8" }));
  expect([report.bad, report.comment]).toEqual([null, ""]);
  return report.entries;
}

const minimal = (id: string): AircraftProfile => ({
  schemaVersion: 1,
  id,
  name: id,
  phases: [{ id: "p", name: "P", items: [] }],
});

describe("the profile text", () => {
  const c172 = profileText(defaultAircraft[0]);

  it("is indented by two spaces with the bounds of a rule one level under 'value'", () => {
    expect(c172).toContain(
      [
        '          "autoCheck": {',
        '            "variable": "flaps.position",',
        '            "op": "between",',
        '            "value": [',
        "              0,",
        "              10",
        "            ]",
        "          }",
      ].join("\n"),
    );
    expect(
      c172.startsWith('{\n  "schemaVersion": 1,\n  "id": "c172",\n  "name": "Cessna 172",\n'),
    ).toBe(true);
  });

  it("writes text outside ASCII as itself and ends without a newline", () => {
    expect(c172).toContain('"action": "SET 0° – 10°"');
    expect(c172.endsWith("\n  ]\n}")).toBe(true);
  });

  it("writes members in document order, leaves absent fields out and writes empty lists as []", () => {
    const built = { phases: [{ items: [], name: "P", id: "p" }], name: "N", id: "n", icao: "X" };
    expect(profileText({ schemaVersion: 1, ...built })).toBe(
      '{\n  "schemaVersion": 1,\n  "id": "n",\n  "name": "N",\n  "icao": "X",\n  "phases": [\n    {\n      "id": "p",\n      "name": "P",\n      "items": []\n    }\n  ]\n}',
    );
  });
});

describe("file names", () => {
  it.each([
    ["c172", "c172.json"],
    ["élan-2", "élan-2.json"],
    ["fleet/c172", "fleet_c172.json"],
    ["..\\..\\x", ".._.._x.json"],
    ["C:evil", "C_evil.json"],
    ["nul", "_nul.json"],
  ])("saves %s as %s", (id, name) => {
    expect(profileFileName(id)).toBe(name);
  });

  it.each<[string, string[], [string[], string][]]>([
    [
      "plain ids",
      ["c172", "a320"],
      [
        [[], "c172.json"],
        [[], "a320.json"],
      ],
    ],
    [
      "ids with folders",
      ["fleet/c172", "fleet/sub/x", "Fleet/y"],
      [
        [["fleet/"], "fleet/c172.json"],
        [["fleet/sub/"], "fleet/sub/x.json"],
        [[], "fleet/y.json"],
      ],
    ],
    [
      "ids equal without case",
      ["c172", "C172", "c172-2"],
      [
        [[], "c172.json"],
        [[], "C172-2.json"],
        [[], "c172-2-2.json"],
      ],
    ],
    [
      "a file named like a folder",
      ["a.json/x", "a"],
      [
        [["a.json/"], "a.json/x.json"],
        [[], "a-2.json"],
      ],
    ],
    [
      "a folder named like a file",
      ["a", "a.json/x"],
      [
        [[], "a.json"],
        [["a.json-2/"], "a.json-2/x.json"],
      ],
    ],
    [
      "absolute names",
      ["/etc/passwd", "//server/share/x"],
      [
        [["etc/"], "etc/passwd.json"],
        [["server/", "server/share/"], "server/share/x.json"],
      ],
    ],
    [
      "climbing names",
      ["../../evil", "a/./b", "./.."],
      [
        [["__/", "__/__/"], "__/__/evil.json"],
        [["a/", "a/_/"], "a/_/b.json"],
        [["_/"], "_/...json"],
      ],
    ],
    [
      "backslashes and drive letters",
      ["..\\..\\evil", "C:\\Windows\\x", "D:/x"],
      [
        [[], ".._.._evil.json"],
        [[], "C__Windows_x.json"],
        [["D_/"], "D_/x.json"],
      ],
    ],
    [
      "control characters and device names",
      ["a\u0000b\n", "con/aux", "lpt1.x"],
      [
        [[], "a_b_.json"],
        [["_con/"], "_con/_aux.json"],
        [[], "_lpt1.x.json"],
      ],
    ],
    [
      "folders Windows would shorten",
      ["x. /a", "x/b"],
      [
        [["x__/"], "x__/a.json"],
        [["x/"], "x/b.json"],
      ],
    ],
  ])("places %s", (_case, ids, places) => {
    expect(archivePlaces(ids)).toEqual(places.map(([folders, file]) => ({ folders, file })));
  });
});

describe("the archive", () => {
  let savedZone: string | undefined;
  beforeEach(() => {
    savedZone = process.env.TZ;
    process.env.TZ = "Asia/Tokyo";
  });
  afterEach(() => {
    process.env.TZ = savedZone;
    if (savedZone === undefined) delete process.env.TZ;
  });

  it("holds the eleven built-ins in order, stored, time-stamped in UTC, with their texts", async () => {
    expect(new Date(0).getTimezoneOffset()).toBe(-540);
    let tick = Date.UTC(2026, 2, 1, 23, 59, 30);
    const clock = () => new Date((tick += 2000));
    const entries = readZip(await buildArchive(defaultAircraft, clock));
    expect(entries.map((entry) => entry.name)).toEqual(
      defaultAircraft.map((profile) => `${profile.id}.json`),
    );
    expect(entries[0].name).toBe("c172.json");
    expect(entries.at(-1)!.name).toBe("a320.json");
    entries.forEach((entry, index) => {
      expect(entry.text).toBe(profileText(defaultAircraft[index]));
      expect([entry.method, entry.flags & 0x800, entry.extra]).toEqual([0, 0, ""]);
    });
    expect(entries.slice(0, 3).map((entry) => entry.time)).toEqual([
      [2026, 3, 1, 23, 59, 32],
      [2026, 3, 1, 23, 59, 34],
      [2026, 3, 1, 23, 59, 36],
    ]);
  });

  it("marks a name outside ASCII as UTF-8 and gives it the Unicode Path field", async () => {
    const [entry] = readZip(await buildArchive([minimal("élan-ü")]));
    const name = new TextEncoder().encode("élan-ü.json");
    expect(entry.name).toBe("élan-ü.json");
    expect(entry.flags & 0x800).toBe(0x800);
    const extra = Uint8Array.from(entry.extra.match(/../g)!, (hex) => parseInt(hex, 16));
    const view = new DataView(extra.buffer);
    expect([view.getUint16(0, true), view.getUint16(2, true), view.getUint8(4)]).toEqual([
      0x7075,
      5 + name.length,
      1,
    ]);
    expect(view.getUint32(5, true)).toBe(crcOf(entry.name));
    expect(extra.slice(9)).toEqual(name);
  });

  it("adds folder entries ahead of a file in a folder", async () => {
    const entries = readZip(await buildArchive([minimal("fleet/a/c172"), minimal("fleet/b")]));
    expect(entries.map((entry) => [entry.name, entry.dir])).toEqual([
      ["fleet/", true],
      ["fleet/a/", true],
      ["fleet/a/c172.json", false],
      ["fleet/b.json", false],
    ]);
  });

  it("keeps every entry of hostile ids inside the root, under distinct names", async () => {
    const hostile = [
      "/etc/passwd",
      "../../evil",
      "..\\..\\evil",
      "C:\\Windows\\x",
      "C:/x",
      "a\u0000\u001b\u0085b",
      "c172",
      "C172",
      "..",
    ];
    const names = readZip(await buildArchive(hostile.map(minimal))).map((entry) => entry.name);
    for (const name of names) {
      expect(name).not.toMatch(/^\/|\\|:|[\u0000-\u001f\u007f-\u009f]/);
      expect(name.split("/")).not.toContain("..");
    }
    expect(new Set(names.map((name) => name.toLowerCase())).size).toBe(names.length);
    expect(names.filter((name) => !name.endsWith("/"))).toHaveLength(hostile.length);
  });
});

describe("downloads", () => {
  let offered: { blob: Blob; name: string; revoked: boolean }[];

  beforeEach(() => {
    offered = [];
    vi.useFakeTimers();
    vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      offered.push({ blob: blob as Blob, name: "", revoked: false });
      return `blob:test/${offered.length - 1}`;
    });
    vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => {
      offered[Number(url.split("/")[1])].revoked = true;
    });
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      expect(this.isConnected).toBe(true);
      offered[Number(this.href.split("/").at(-1))].name = this.download;
    });
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("starts the download, then frees the temporary address and leaves no link behind", () => {
    offerDownload(new Blob(["x"]), "x.txt");
    expect([offered[0].name, offered[0].revoked]).toEqual(["x.txt", false]);
    vi.runAllTimers();
    expect(offered[0].revoked).toBe(true);
    expect(document.querySelectorAll("a")).toHaveLength(0);
  });

  it("saves one profile as its id and '.json', as UTF-8 JSON", async () => {
    downloadProfile(defaultAircraft[0]);
    const [{ blob, name }] = offered;
    expect([name, blob.type]).toEqual(["c172.json", "application/json"]);
    expect(await blob.text()).toBe(profileText(defaultAircraft[0]));
  });

  it("saves every profile as quilmora-avions.zip", async () => {
    vi.useRealTimers();
    await downloadArchive(defaultAircraft);
    const [{ blob, name }] = offered;
    expect([name, blob.type]).toEqual([archiveFileName, "application/zip"]);
    expect(readZip(new Uint8Array(await blob.arrayBuffer()))).toHaveLength(11);
  });

  it("fails silently when the archive cannot be built", async () => {
    vi.useRealTimers();
    await downloadArchive([{ ...minimal("x"), phases: null as never }]);
    expect(offered).toEqual([]);
  });
});

function crcOf(text: string): number {
  const file = join(workDir, "crc-input");
  writeFileSync(file, text);
  return Number(
    execFileSync(
      "python3",
      ["-c", "import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()))", file],
      { encoding: "utf8" },
    ),
  );
}
