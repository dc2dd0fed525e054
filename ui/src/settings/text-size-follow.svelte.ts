// Keeps the page's root font size on the text size setting and takes the text size keys.

import { applyTextSizeCommand, textSizeCommand } from "./text-size";

export interface TextSizeSetting {
  textSize: number;
}

/** Starts following; returns the function that stops it. */
export function followTextSize(
  settings: TextSizeSetting,
  doc: Document = globalThis.document,
  win: Window = globalThis.window,
): () => void {
  const root = doc.documentElement;
  const stopEffect = $effect.root(() => {
    $effect(() => {
      root.style.fontSize = `${settings.textSize}%`;
    });
  });
  const listener = (event: KeyboardEvent) => {
    const command = textSizeCommand(event);
    if (!command) return;
    event.preventDefault();
    settings.textSize = applyTextSizeCommand(settings.textSize, command);
  };
  win.addEventListener("keydown", listener);
  return () => {
    win.removeEventListener("keydown", listener);
    stopEffect();
    root.style.removeProperty("font-size");
  };
}
