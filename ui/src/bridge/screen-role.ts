/**
 * "main" is the desktop's window (or the fake core standing in for it), "second" a page the
 * core serves to a paired device: it follows the flight, and the window's own options are not
 * its to change.
 */
export type ScreenRole = "main" | "second";
