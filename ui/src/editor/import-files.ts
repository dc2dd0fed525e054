// What a file chosen in the import dialog holds, told by its content rather than its name: a
// ZIP archive of profiles, a JSON profile, or a community checklist file (clist.txt, whatever it
// is called). Anything else is refused with the reason.

import {
  archiveTextLimit,
  looksLikeClist,
  looksLikeZip,
  parseClist,
  parseProfile,
  profileLimits,
  readArchive,
  type AircraftProfile,
  type ClistReportLine,
  type EntryRefusal,
} from "../engine";

/** Why a file, or an entry of an archive, brought no profile. */
export type FileRefusal =
  | EntryRefusal
  | { kind: "notZip" }
  | { kind: "archiveTooLarge" }
  /** Neither a checklist file, a JSON profile nor a ZIP archive. */
  | { kind: "notRecognised" };

/** What the import of a checklist file has to say beside its profile. */
export interface ClistNotes {
  summary: string;
  lines: ClistReportLine[];
}

export type LoadedEntry =
  | { name: string; ok: true; profile: AircraftProfile; clist?: ClistNotes }
  | { name: string; ok: false; refusal: FileRefusal };

export type FileReading =
  /** A JSON profile's text, for the text field when it is the only file. */
  | { kind: "json"; name: string; text: string }
  /** The profiles of an archive (`archive`) or of a checklist file, each read. */
  | { kind: "entries"; archive: boolean; entries: LoadedEntry[] }
  | { kind: "refused"; name: string; refusal: FileRefusal };

const nameOf = (file: Blob): string => (file as Partial<File>).name ?? "";

const isZipFile = (file: Blob) => /\.zip$/i.test(nameOf(file)) || /zip/.test(file.type);

/** Reads one file; a file that cannot be read at all rejects. */
export async function readImportFile(file: Blob): Promise<FileReading> {
  const name = nameOf(file);
  const head = new Uint8Array(await file.slice(0, 4).arrayBuffer());
  if (looksLikeZip(head) || isZipFile(file)) return readZip(file, name);
  // Its size is in bytes, never fewer than its characters: a file refused here may be a little
  // under the limit, never over it.
  if (file.size > profileLimits.text) return refused(name, textLimit());
  const text = await file.text();
  if (/\.json$/i.test(name) || /^[\s\ufeff]*[{[]/.test(text)) return { kind: "json", name, text };
  if (!looksLikeClist(text)) return refused(name, { kind: "notRecognised" });
  const reading = parseClist(text, name);
  if (!reading.profile) return refused(name, { kind: "limit", exceeded: reading.exceeded });
  const clist = { summary: reading.summary, lines: reading.report };
  return {
    kind: "entries",
    archive: false,
    entries: [{ name, ok: true, profile: reading.profile, clist }],
  };
}

async function readZip(file: Blob, name: string): Promise<FileReading> {
  if (file.size > archiveTextLimit) return refused(name, { kind: "archiveTooLarge" });
  const reading = readArchive(new Uint8Array(await file.arrayBuffer()));
  if (!reading.ok)
    return refused(name, { kind: reading.reason === "notZip" ? "notZip" : "archiveTooLarge" });
  return { kind: "entries", archive: true, entries: reading.entries };
}

/** A JSON profile's text read as one entry among other files'. */
export function jsonEntry(name: string, text: string): LoadedEntry {
  const result = parseProfile(text);
  if (result.ok) return { name, ok: true, profile: result.profile };
  const refusal: FileRefusal = result.exceeded
    ? { kind: "limit", exceeded: result.exceeded }
    : { kind: "errors", errors: result.errors };
  return { name, ok: false, refusal };
}

const refused = (name: string, refusal: FileRefusal): FileReading => ({
  kind: "refused",
  name,
  refusal,
});

const textLimit = (): FileRefusal => ({
  kind: "limit",
  exceeded: { limit: "text", max: profileLimits.text },
});
