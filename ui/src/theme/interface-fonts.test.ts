import { describe, expect, it } from "vitest";
import { bundledFaceReady, linuxDesktop } from "./interface-fonts";

describe("linuxDesktop", () => {
  it.each([
    [
      "the window",
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)",
      true,
    ],
    [
      "Firefox on Linux",
      "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0",
      true,
    ],
    ["Android", "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/131.0", false],
    ["an iPad", "Mozilla/5.0 (iPad; CPU OS 17_5 like Mac OS X) AppleWebKit/605.1.15", false],
    ["Windows", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/131.0", false],
    ["a Mac", "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", false],
  ])("%s", (_name, agent, expected) => {
    expect(linuxDesktop(agent)).toBe(expected);
  });
});

describe("bundledFaceReady", () => {
  const never = () => new Promise<void>(() => {});

  it("asks for the bundled face and settles when it is loaded or fails", async () => {
    const asked: string[] = [];
    const loads = [Promise.resolve([]), Promise.reject(new Error("not found"))];
    for (const load of loads) {
      await bundledFaceReady({ load: (font) => (asked.push(font), load) }, 300, never);
    }
    expect(asked).toEqual(['1em "Inter Variable"', '1em "Inter Variable"']);
  });

  it("stops waiting after its patience", async () => {
    const waited: number[] = [];
    const wait = (ms: number) => (waited.push(ms), Promise.resolve());
    await bundledFaceReady({ load: () => new Promise(() => {}) }, 300, wait);
    expect(waited).toEqual([300]);
  });
});
