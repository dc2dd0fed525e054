// Writing profiles out: the pretty JSON text, one file per aircraft, or all of them in a ZIP.

import { zip, type ZipOptions } from "fflate";
import { copyProfile, type AircraftProfile } from "./profile";

export const archiveFileName = "quilmora-avions.zip";

/**
 * The exported document: two-space indentation, every member and element on its own line,
 * no final newline, text other than ASCII written as itself.
 */
export function profileText(profile: AircraftProfile): string {
  return JSON.stringify(copyProfile(profile), null, 2);
}

// Characters that no file system we meet takes in a name, control characters and the
// separator that extractors on Windows honour; "/" is handled as the folder separator.
const refusedCharacters = /[\u0000-\u001f\u007f-\u009f\\<>:"|?*]/g;
// Windows opens these as devices whatever the extension.
const deviceName = /^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³])(\.|$)/i;

function safeName(text: string): string {
  const name = text.replace(refusedCharacters, "_");
  return deviceName.test(name) ? `_${name}` : name;
}

/** A folder name that cannot climb ("..") and that Windows will not shorten (trailing dots). */
function safeFolder(text: string): string {
  return safeName(text).replace(/[. ]+$/, (run) => "_".repeat(run.length));
}

/** The name under which one profile is saved: its id and ".json", made safe as a single name. */
export function profileFileName(id: string): string {
  return `${safeName(id.replaceAll("/", "_"))}.json`;
}

export interface ArchivePlace {
  /** Folder entries (ending in "/") to add before the file, parents first. */
  folders: string[];
  file: string;
}

/**
 * Where each id's file goes in the archive, in the order given. An id is its own path ("/"
 * makes folders), except that no name leaves the archive's root (absolute names, "..",
 * backslashes, drive letters, control characters are neutralised) and no two names meet,
 * also when compared without case as Windows does: a later one gets "-2", "-3", ….
 */
export function archivePlaces(ids: readonly string[]): ArchivePlace[] {
  const files = new Set<string>();
  // Folders by their name without case, to the spelling first given, so that "Fleet/" and
  // "fleet/" share one folder.
  const folders = new Map<string, string>();
  const taken = (path: string, alsoFolders: boolean) => {
    const key = path.toLowerCase();
    return files.has(key) || (alsoFolders && folders.has(key));
  };
  const pick = (prefix: string, stem: string, suffix: string, alsoFolders: boolean) => {
    let candidate = stem;
    for (let n = 2; taken(prefix + candidate + suffix, alsoFolders); n++)
      candidate = `${stem}-${n}`;
    return prefix + candidate + suffix;
  };

  return ids.map((id) => {
    const segments = id.split("/");
    const base = segments.pop()!;
    const place: ArchivePlace = { folders: [], file: "" };
    let prefix = "";
    for (const segment of segments) {
      if (segment === "") continue;
      const wanted = pick(prefix, safeFolder(segment), "", false);
      let folder = folders.get(wanted.toLowerCase());
      if (folder === undefined) {
        folder = wanted;
        folders.set(folder.toLowerCase(), folder);
        place.folders.push(`${folder}/`);
      }
      prefix = `${folder}/`;
    }
    place.file = pick(prefix, safeName(base), ".json", true);
    files.add(place.file.toLowerCase());
    return place;
  });
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

/** The Info-ZIP Unicode Path extra field (0x7075): version 1, CRC of the header name, the name. */
function unicodePathField(name: Uint8Array): Uint8Array {
  const field = new Uint8Array(5 + name.length);
  const view = new DataView(field.buffer);
  view.setUint8(0, 1);
  view.setUint32(1, crc32(name), true);
  field.set(name, 5);
  return field;
}

/**
 * ZIP time fields have no zone and the library fills them from local time, so hand it the
 * date whose local reading is the UTC one. (In the hour a clock change skips, that reading
 * does not exist locally and the stamp comes out an hour late.)
 */
function utcAsLocal(moment: Date): Date {
  return new Date(
    moment.getUTCFullYear(),
    moment.getUTCMonth(),
    moment.getUTCDate(),
    moment.getUTCHours(),
    moment.getUTCMinutes(),
    moment.getUTCSeconds(),
  );
}

const encoder = new TextEncoder();

function entryOptions(name: string, addedAt: Date, isFolder: boolean): ZipOptions {
  const options: ZipOptions = { level: 0, mtime: utcAsLocal(addedAt) };
  // MS-DOS directory attribute, so that every reader takes the entry for a folder.
  if (isFolder) options.attrs = 0x10;
  // The library sets the UTF-8 flag (bit 11) itself for such names.
  if (/[^\x00-\x7f]/.test(name)) options.extra = { 0x7075: unicodePathField(encoder.encode(name)) };
  return options;
}

/**
 * The archive of these profiles, in their order: one stored JSON file per profile, time-stamped
 * when added. The library's asynchronous writer answers on a later turn, so the interface keeps
 * running; storing without compression leaves it only a CRC pass over some hundred kilobytes.
 */
export function buildArchive(
  profiles: readonly AircraftProfile[],
  now: () => Date = () => new Date(),
): Promise<Uint8Array> {
  const entries: [string, [Uint8Array, ZipOptions]][] = [];
  const places = archivePlaces(profiles.map((profile) => profile.id));
  profiles.forEach((profile, index) => {
    const { folders, file } = places[index];
    for (const folder of folders) {
      entries.push([folder, [new Uint8Array(0), entryOptions(folder, now(), true)]]);
    }
    const content = encoder.encode(profileText(profile));
    entries.push([file, [content, entryOptions(file, now(), false)]]);
  });
  // Entry names never look like array indexes (they end in ".json" or "/"), so the object keeps
  // insertion order.
  return new Promise((resolve, reject) =>
    zip(Object.fromEntries(entries), (error, data) => (error ? reject(error) : resolve(data))),
  );
}

/** Offers data for saving under a file name, through a temporary address freed once it started. */
export function offerDownload(data: Blob, fileName: string): void {
  try {
    const url = URL.createObjectURL(data);
    const link = document.createElement("a");
    link.href = url;
    link.download = fileName;
    link.style.display = "none";
    document.body.append(link);
    link.click();
    link.remove();
    // The click has started the download; the engines hold the data from there on.
    setTimeout(() => URL.revokeObjectURL(url), 0);
  } catch {
    // Nothing is reported: a download that cannot start simply does not happen.
  }
}

export function downloadProfile(profile: AircraftProfile): void {
  const data = new Blob([profileText(profile)], { type: "application/json" });
  offerDownload(data, profileFileName(profile.id));
}

export async function downloadArchive(profiles: readonly AircraftProfile[]): Promise<void> {
  try {
    const archive = await buildArchive(profiles);
    offerDownload(
      new Blob([archive as Uint8Array<ArrayBuffer>], { type: "application/zip" }),
      archiveFileName,
    );
  } catch {
    // A failure to build the archive ends the export silently.
  }
}
