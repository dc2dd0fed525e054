// The faces the interface asks the engine for. On its first layout the engine asks the system for
// each family of a stack, at every size and weight, until one is installed; a family that is
// missing costs a full search each time. So the bundled face is ready before the first layout (its
// fallbacks are then never asked for), and on a Linux desktop the monospace stack names only faces
// that can be installed there: together about a tenth of a second of the window's start.

const bundledFace = '1em "Inter Variable"';

/** A desktop Linux, where Apple's and Microsoft's faces are not installed. */
export function linuxDesktop(userAgent: string): boolean {
  return /\bLinux\b/.test(userAgent) && !/\bAndroid\b/.test(userAgent);
}

/** Marks the root with the platform whose stacks base.css names (`data-fonts`). */
export function markPlatformFonts(doc: Document, userAgent = navigator.userAgent): void {
  if (linuxDesktop(userAgent)) doc.documentElement.dataset.fonts = "linux";
}

/**
 * Settles once the bundled face is loaded, or failed (the stack's fallback shows), or after
 * `patienceMs` on a slow network: a served page then swaps the face in when it arrives.
 */
export async function bundledFaceReady(
  fonts: Pick<FontFaceSet, "load">,
  patienceMs = 300,
  wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)),
): Promise<void> {
  const loaded = fonts.load(bundledFace).then(
    () => undefined,
    () => undefined,
  );
  await Promise.race([loaded, wait(patienceMs)]);
}
