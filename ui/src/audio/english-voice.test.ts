import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AudioCuePlayer } from "./audio-cue-player";
import { chooseEnglishVoice, voiceReport } from "./english-voice";
import { FakeSpeech, voice } from "./fake-speech";

describe("choosing the English voice", () => {
  it.each([
    [["fr-FR", "en_GB"], "en_GB"],
    [["en-GB", "en-US"], "en-US"],
    [["fr-FR"], undefined],
    [["de-DE", "EN_au", "en-GB"], "EN_au"],
    [["en-us", "en-GB"], "en-us"],
    [["fr-FR", "es-ES"], undefined],
    [[], undefined],
  ])("among %j chooses %s", (tags, expected) => {
    expect(chooseEnglishVoice(tags.map((tag) => voice(tag)))?.lang).toBe(expected);
  });

  it.each([
    [3, voice("en-US", "Alex"), "[audio] 3 voix — anglaise = Alex (en-US)"],
    [1, undefined, "[audio] 1 voix — anglaise = AUCUNE (-)"],
  ])("reports %i voices and %o", (count, chosen, line) => {
    expect(voiceReport(count, chosen)).toBe(line);
  });
});

describe("voice choice over time", () => {
  let log: ReturnType<typeof vi.fn<(line: string) => void>>;

  beforeEach(() => {
    vi.useFakeTimers();
    log = vi.fn();
  });

  afterEach(() => vi.useRealTimers());

  const playerWith = (speech: FakeSpeech) =>
    new AudioCuePlayer({ createOutput: () => undefined as never, speech: speech.platform, log });

  it("tries at once and 20 more times, 200 ms apart, while the platform has no voices", () => {
    const speech = new FakeSpeech();
    playerWith(speech);
    expect(speech.voiceListReads).toBe(1);
    vi.advanceTimersByTime(199);
    expect(speech.voiceListReads).toBe(1);
    vi.advanceTimersByTime(1);
    expect(speech.voiceListReads).toBe(2);
    vi.advanceTimersByTime(60_000);
    expect(speech.voiceListReads).toBe(21);
    expect(log).not.toHaveBeenCalled();
  });

  it("stops retrying once a voice is chosen", () => {
    const speech = new FakeSpeech();
    playerWith(speech);
    vi.advanceTimersByTime(600);
    speech.voices = [voice("en-US")];
    vi.advanceTimersByTime(200);
    const reads = speech.voiceListReads;
    vi.advanceTimersByTime(60_000);
    expect(speech.voiceListReads).toBe(reads);
    expect(log.mock.calls).toEqual([["[audio] 1 voix — anglaise = Voice en-US (en-US)"]]);
  });

  it("chooses again on every voice-list change but writes the console line once", () => {
    const speech = new FakeSpeech([voice("fr-FR")]);
    const player = playerWith(speech);
    vi.advanceTimersByTime(60_000);
    speech.changeVoices([voice("fr-FR"), voice("en_GB", "Kate")]);
    player.speak("Check");
    speech.changeVoices([voice("en-US", "Alex")]);
    player.speak("Check");
    expect(speech.spoken.map((u) => u.voice?.name)).toEqual(["Kate", "Alex"]);
    expect(log.mock.calls).toEqual([["[audio] 1 voix — anglaise = AUCUNE (-)"]]);
  });

  it("keeps its choice when the platform announces an empty list", () => {
    const speech = new FakeSpeech([voice("en-GB", "Kate")]);
    const player = playerWith(speech);
    speech.changeVoices([]);
    player.speak("Check");
    expect(speech.spoken[0].voice?.name).toBe("Kate");
  });
});

describe("speaking", () => {
  const playerWith = (speech: FakeSpeech | undefined) =>
    new AudioCuePlayer({
      createOutput: () => undefined as never,
      speech: speech?.platform,
      log: () => {},
      setTimeout: () => 0,
    });

  it("queues each text as an en-US utterance at the current volume, without cancelling", () => {
    const speech = new FakeSpeech([voice("en-US", "Alex")]);
    const player = playerWith(speech);
    player.setVolume(0.4);
    player.speak("Check");
    player.setVolume(0);
    player.speak("Check");
    expect(speech.spoken).toEqual([
      { text: "Check", lang: "en-US", rate: 1, volume: 0.4, voice: voice("en-US", "Alex") },
      { text: "Check", lang: "en-US", rate: 1, volume: 0, voice: voice("en-US", "Alex") },
    ]);
    expect(speech.cancelled).toBe(0);
  });

  it("speaks with the platform's default voice when no English voice exists", () => {
    const speech = new FakeSpeech([voice("fr-FR")]);
    playerWith(speech).speak("Check");
    expect(speech.spoken).toEqual([
      { text: "Check", lang: "en-US", rate: 1, volume: 1, voice: null },
    ]);
  });

  it("chooses a voice at the first word when the list filled in after the retries", () => {
    const speech = new FakeSpeech();
    const player = playerWith(speech);
    speech.voices = [voice("en_GB", "Kate")];
    player.speak("Check");
    expect(speech.spoken[0].voice?.name).toBe("Kate");
  });

  it("stays silent without a speech platform or when speaking fails", () => {
    expect(() => playerWith(undefined).speak("Check")).not.toThrow();
    const failing = new FakeSpeech([voice("en-US")]);
    failing.speak = () => {
      throw new Error("synthesis failed");
    };
    expect(() => playerWith(failing).speak("Check")).not.toThrow();
  });
});
