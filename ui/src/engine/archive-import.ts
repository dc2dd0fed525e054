// Reading an archive of profiles, as "Download all" writes it: each JSON file goes through the
// same reading as one pasted profile, and every other entry is named with why it was left out.

import { unzipSync, type UnzipFileInfo } from "fflate";
import { parseProfile } from "./import";
import { profileLimits, type ExceededLimit } from "./limits";
import type { AircraftProfile } from "./profile";

/** All files of an archive together; a backup of a real library is a small part of it. */
export const archiveTextLimit = 20 * profileLimits.text;

/** Why an entry of the archive was not taken, for the interface to name in its language. */
export type EntryRefusal =
  /** The profile reader's own messages. */
  | { kind: "errors"; errors: string[] }
  | { kind: "limit"; exceeded: ExceededLimit }
  | { kind: "notJsonFile" }
  /** Packed in a way the reader does not know (only stored and deflated entries are read). */
  | { kind: "unreadable" };

export type ArchiveEntry =
  | { name: string; ok: true; profile: AircraftProfile }
  | { name: string; ok: false; refusal: EntryRefusal };

export type ArchiveReading =
  { ok: true; entries: ArchiveEntry[] } | { ok: false; reason: "notZip" | "tooLarge" };

/** Whether the bytes begin as a ZIP file does: a first entry, or the end of an empty archive. */
export function looksLikeZip(bytes: Uint8Array): boolean {
  return (
    bytes.length >= 4 &&
    bytes[0] === 0x50 &&
    bytes[1] === 0x4b &&
    ((bytes[2] === 3 && bytes[3] === 4) || (bytes[2] === 5 && bytes[3] === 6))
  );
}

const isFolder = (info: UnzipFileInfo) => info.name.endsWith("/");
// Archivers on macOS add a shadow copy of each file there, which is no profile.
const isPlatformClutter = (info: UnzipFileInfo) => info.name.startsWith("__MACOSX/");

/** The archive's entries in their order in the archive, each a profile or refused with a reason. */
export function readArchive(bytes: Uint8Array): ArchiveReading {
  if (!looksLikeZip(bytes)) return { ok: false, reason: "notZip" };
  // Entries in archive order; the ones to extract are filled in after the library has run.
  const order: { name: string; refusal?: EntryRefusal }[] = [];
  let total = 0;
  let tooLarge = false;
  const take = (info: UnzipFileInfo): boolean => {
    if (isFolder(info) || isPlatformClutter(info)) return false;
    const entry: (typeof order)[number] = { name: info.name };
    order.push(entry);
    if (!/\.json$/i.test(info.name)) entry.refusal = { kind: "notJsonFile" };
    else if (info.compression !== 0 && info.compression !== 8)
      entry.refusal = { kind: "unreadable" };
    // The sizes are the archive's word; the library extracts no more than the size it states.
    else if (info.originalSize > profileLimits.text)
      entry.refusal = { kind: "limit", exceeded: { limit: "text", max: profileLimits.text } };
    else if (total + info.originalSize > archiveTextLimit) tooLarge = true;
    else total += info.originalSize;
    return entry.refusal === undefined && !tooLarge;
  };

  let files: Record<string, Uint8Array>;
  try {
    files = unzipSync(bytes, { filter: take });
  } catch {
    return { ok: false, reason: "notZip" };
  }
  if (tooLarge) return { ok: false, reason: "tooLarge" };

  const decoder = new TextDecoder();
  const entries = order.map(({ name, refusal }): ArchiveEntry => {
    if (refusal) return { name, ok: false, refusal };
    const result = parseProfile(decoder.decode(files[name]));
    if (result.ok) return { name, ok: true, profile: result.profile };
    return {
      name,
      ok: false,
      refusal: result.exceeded
        ? { kind: "limit", exceeded: result.exceeded }
        : { kind: "errors", errors: result.errors },
    };
  });
  return { ok: true, entries };
}
