/** A prefix, "-" and eight random characters. Not checked for uniqueness. */
export function newId(prefix: string): string {
  const uuid = globalThis.crypto?.randomUUID?.();
  const random = uuid ? uuid.slice(0, 8) : Math.random().toString(36).slice(2, 10);
  return `${prefix}-${random}`;
}
