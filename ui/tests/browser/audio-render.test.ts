import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, type OpenPage } from "./chromium";
import type { RenderRequest } from "./pages/audio-page";
import { exponentialLevel, peakBetween, toneAmplitude } from "./signal";

const rate = 48_000;
const volume = 0.5;

let opened: OpenPage;
let page: Page;

beforeAll(async () => {
  opened = await openPage(inject("pagesDir"), "audio");
  page = opened.page;
});

afterAll(() => opened?.close());

function render(cue: RenderRequest["cue"], seconds: number): Promise<number[]> {
  const request: RenderRequest = { cue, volume, seconds, sampleRate: rate };
  return page.evaluate(
    (r) => (window as unknown as { renderCue(r: RenderRequest): Promise<number[]> }).renderCue(r),
    request,
  );
}

/** Relative closeness: within the given fraction of the expected value. */
function expectNear(actual: number, expected: number, fraction: number) {
  expect(Math.abs(actual - expected)).toBeLessThanOrEqual(expected * fraction);
}

describe("rendered in Chromium", () => {
  it("beep: starts at 0.32 × volume, decays exponentially to 0.001 by 0.12 s, then stops", async () => {
    const samples = await render("beep", 0.3);
    const start = 0.32 * volume;
    expectNear(peakBetween(samples, rate, 0, 0.3), start, 0.03);
    for (const t of [0.02, 0.05, 0.08, 0.1]) {
      // Over a 2 ms stretch the sweeping sine reaches its crest at least once.
      expectNear(
        peakBetween(samples, rate, t, t + 0.002),
        exponentialLevel(start, 0.001, 0, 0.12, t),
        0.08,
      );
    }
    expect(peakBetween(samples, rate, 0.121, 0.3)).toBeLessThan(1e-4);
  });

  it("chime: two tones at 0.28 × volume, the second 0.12 s after the first, each decaying to silence", async () => {
    const samples = await render("chime", 0.8);
    const top = 0.28 * volume;
    const b5 = (t: number) => toneAmplitude(samples, rate, 987.77, t, 0.01);
    const e6 = (t: number) => toneAmplitude(samples, rate, 1318.51, t, 0.01);

    expectNear(peakBetween(samples, rate, 0, 0.12), top, 0.03);
    expectNear(peakBetween(samples, rate, 0.028, 0.032), top, 0.03);
    expectNear(b5(0.015), top / 2, 0.1);
    expectNear(b5(0.1), exponentialLevel(top, 0.001, 0.03, 0.4, 0.1), 0.1);
    expectNear(b5(0.25), exponentialLevel(top, 0.001, 0.03, 0.4, 0.25), 0.1);

    expect(e6(0.114)).toBeLessThan(0.002);
    expectNear(e6(0.135), top / 2, 0.1);
    expectNear(e6(0.3), exponentialLevel(top, 0.001, 0.15, 0.72, 0.3), 0.1);
    expectNear(e6(0.6), exponentialLevel(top, 0.001, 0.15, 0.72, 0.6), 0.15);

    expect(peakBetween(samples, rate, 0.401, 0.72)).toBeLessThanOrEqual(
      exponentialLevel(top, 0.001, 0.15, 0.72, 0.401) * 1.02,
    );
    expect(peakBetween(samples, rate, 0.721, 0.8)).toBeLessThan(1e-4);
  });

  it("click: its 12 ms of noise end with the buffer, before the stop scheduled at 20 ms", async () => {
    const samples = await render("click", 0.1);
    expect(peakBetween(samples, rate, 0, 0.012)).toBeGreaterThan(0.05);
    // Only the band-pass filter's ringing outlives the buffer.
    expect(peakBetween(samples, rate, 0.0125, 0.1)).toBeLessThan(0.01);
    expect(peakBetween(samples, rate, 0.021, 0.1)).toBeLessThan(1e-4);
  });

  it("switch: sounds until its triangle layer stops at 60 ms", async () => {
    const samples = await render("switch", 0.1);
    expect(peakBetween(samples, rate, 0, 0.02)).toBeGreaterThan(0.05);
    expect(peakBetween(samples, rate, 0.04, 0.06)).toBeGreaterThan(1e-4);
    expect(peakBetween(samples, rate, 0.061, 0.1)).toBeLessThan(1e-4);
  });
});
