// Which addresses may leave the application: to the system's handler from the desktop, to the
// browser itself from a served page. link-schemes.json is the one list; the core builds it in.

import linkSchemes from "./link-schemes.json";

export const openableSchemes: readonly string[] = linkSchemes.openable;

const protocols = new Set(openableSchemes.map((scheme) => `${scheme}:`));
const schemeName = /^[a-z][a-z0-9+.-]*$/i;
const spaceOrControl = /[\u0000-\u0020\u007f]/;

/** What "open_url" answers for an address it will not open. */
export const notOpenableError = `open_url: only ${[
  openableSchemes.slice(0, -1).join(", "),
  openableSchemes.at(-1),
].join(" and ")} addresses`;

/** Whether `url` parses as an address with an openable scheme, as a browser reads it. */
export function hasOpenableScheme(url: unknown): url is string {
  try {
    return typeof url === "string" && protocols.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

/**
 * The core's own rule (src/desktop/url_policy.cpp): an openable scheme with something after its
 * colon, and no space or control character that a handler might read as something else.
 */
export function isOpenableUrl(url: string): boolean {
  if (spaceOrControl.test(url)) return false;
  const colon = url.indexOf(":");
  const scheme = url.slice(0, colon);
  return (
    colon > 0 &&
    schemeName.test(scheme) &&
    protocols.has(`${scheme.toLowerCase()}:`) &&
    url.length > colon + 1
  );
}
