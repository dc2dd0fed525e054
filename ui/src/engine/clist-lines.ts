// The lines of a community checklist file (clist.txt): each one a directive and the text after
// its first colon, a comment, a blank, or a line that is none of these. Files come from every
// platform and editor, so any of "\r\n", "\n\r", "\r" and "\n" ends a line, and a byte-order
// mark may start the file.

/** Every directive the format knows, whether the import maps it or passes over it. */
export const clistDirectives = [
  "sw_checklist",
  "sw_item",
  "sw_item_c",
  "sw_iteminfo",
  "sw_itemvoid",
  "sw_itemvoid_c",
  "sw_remark",
  "sw_show",
  "sw_continue",
  "sw_rcolsize",
  "sw_define_colour",
] as const;

export type ClistDirective = (typeof clistDirectives)[number];

const directiveSet: ReadonlySet<string> = new Set(clistDirectives);

/** One directive line; `text` is what follows the colon, undefined when there is no colon. */
export interface DirectiveLine {
  /** From 1, as an editor counts. */
  line: number;
  directive: ClistDirective;
  text: string | undefined;
}

/** A line that is neither a directive, a comment nor blank, as it was written. */
export interface UnreadLine {
  line: number;
  unread: string;
}

export type ClistLine = DirectiveLine | UnreadLine;

// "@" mutes a directive's speech, and blanks may stand around the name and before its colon.
const directiveForm = /^[ \t]*@?[ \t]*(sw_[a-z_]+)[ \t]*(?::(.*))?$/is;

const lineEnds = /\r\n|\n\r|\r|\n/;

/** The file's directive and unread lines in order; comments and blank lines are passed over. */
export function readClistLines(text: string): ClistLine[] {
  const lines: ClistLine[] = [];
  text
    .replace(/\ufeff/g, "")
    .split(lineEnds)
    .forEach((content, index) => {
      const line = index + 1;
      if (/^\s*(#|$)/.test(content)) return;
      const read = directiveOf(content);
      lines.push(read ? { line, ...read } : { line, unread: content });
    });
  return lines;
}

function directiveOf(content: string): Omit<DirectiveLine, "line"> | undefined {
  const match = directiveForm.exec(content);
  if (!match) return undefined;
  const directive = match[1].toLowerCase();
  if (!directiveSet.has(directive)) return undefined;
  return { directive: directive as ClistDirective, text: match[2] };
}

/**
 * Whether a text reads as a checklist file: it has at least one directive line. A JSON document
 * has none at the start of a line, nor has a ZIP archive read as text.
 */
export function looksLikeClist(text: string): boolean {
  for (const content of text.replace(/\ufeff/g, "").split(lineEnds)) {
    if (directiveOf(content)) return true;
  }
  return false;
}
