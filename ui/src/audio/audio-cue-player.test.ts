import { describe, expect, it, vi } from "vitest";
import { AudioCuePlayer, outputIdleMs } from "./audio-cue-player";
import {
  FakeAudioContext,
  FakeBiquadFilter,
  FakeBufferSource,
  FakeGain,
  FakeOscillator,
  type FakeNode,
  type ParamEvent,
} from "./fake-audio-context";

const round = (n: number) => Math.round(n * 1e9) / 1e9;
const events = (list: ParamEvent[]) =>
  list.map(([kind, value, time]) => [kind, round(value), round(time)]);

/** Each source's chain as plain data: what it plays, through what, when, and where it ends. */
function chains(ctx: FakeAudioContext) {
  return ctx.sources.map((source) => {
    const path: FakeNode[] = [];
    for (
      let node = source.connections[0];
      node && node !== ctx.destination;
      node = node.connections[0]
    ) {
      path.push(node);
    }
    const filter = path.find((node) => node instanceof FakeBiquadFilter);
    const gain = path.find((node) => node instanceof FakeGain)!;
    return {
      source:
        source instanceof FakeOscillator
          ? { wave: source.type, frequency: events(source.frequency.events) }
          : {
              noiseSamples: (source as FakeBufferSource).buffer!.length,
              loop: (source as FakeBufferSource).loop,
            },
      filter: filter && [filter.type, filter.frequency.value, filter.Q.value],
      stages: path.map((node) => node.kind),
      gain: events(gain.gain.events),
      plays: [round(source.startedAt!), round(source.stoppedAt!)],
      reachesOutput: path.at(-1)!.connections[0] === ctx.destination,
    };
  });
}

function playerOn(ctx: FakeAudioContext, volume = 0.5) {
  const player = new AudioCuePlayer({
    createOutput: () => ctx as unknown as AudioContext,
    speech: undefined,
  });
  player.setVolume(volume);
  return player;
}

const t = 2;

describe("check sounds", () => {
  it.each([
    [
      "switch",
      [
        {
          source: { noiseSamples: 960, loop: false },
          filter: ["highpass", 1800, 1],
          stages: ["biquadFilter", "gain"],
          gain: [
            ["set", 0.3, 2],
            ["exponential", 0.0005, 2.03],
          ],
          plays: [2, 2.03],
          reachesOutput: true,
        },
        {
          source: {
            wave: "triangle",
            frequency: [
              ["set", 220, 2],
              ["exponential", 120, 2.05],
            ],
          },
          filter: undefined,
          stages: ["gain"],
          gain: [
            ["set", 0.225, 2],
            ["exponential", 0.0005, 2.06],
          ],
          plays: [2, 2.06],
          reachesOutput: true,
        },
      ],
    ],
    [
      "beep",
      [
        {
          source: {
            wave: "sine",
            frequency: [
              ["set", 880, 2],
              ["exponential", 1200, 2.08],
            ],
          },
          filter: undefined,
          stages: ["gain"],
          gain: [
            ["set", 0.16, 2],
            ["exponential", 0.001, 2.12],
          ],
          plays: [2, 2.12],
          reachesOutput: true,
        },
      ],
    ],
    [
      "click",
      [
        {
          source: { noiseSamples: 576, loop: false },
          filter: ["bandpass", 2500, 1],
          stages: ["biquadFilter", "gain"],
          gain: [
            ["set", 0.35, 2],
            ["exponential", 0.0005, 2.02],
          ],
          plays: [2, 2.02],
          reachesOutput: true,
        },
      ],
    ],
    [
      "blip",
      [
        {
          source: {
            wave: "square",
            frequency: [
              ["set", 900, 2],
              ["exponential", 400, 2.08],
            ],
          },
          filter: undefined,
          stages: ["gain"],
          gain: [
            ["set", 0.11, 2],
            ["exponential", 0.001, 2.1],
          ],
          plays: [2, 2.1],
          reachesOutput: true,
        },
      ],
    ],
  ])("%s at volume 0.5 builds its layers", (name, expected) => {
    const ctx = new FakeAudioContext();
    ctx.currentTime = t;
    playerOn(ctx).playCheckSound(name);
    expect(chains(ctx)).toEqual(expected);
  });

  it("plays an unknown name, or an unknown current sound, as the switch sound", () => {
    const reference = new FakeAudioContext();
    playerOn(reference).playCheckSound("switch");
    for (const play of [
      (p: AudioCuePlayer) => p.playCheckSound("gong"),
      (p: AudioCuePlayer) => (p.setCheckSound("gong"), p.playCheckSound()),
    ]) {
      const ctx = new FakeAudioContext();
      play(playerOn(ctx));
      expect(chains(ctx)).toEqual(chains(reference));
    }
  });

  it("plays the current check sound by default", () => {
    const ctx = new FakeAudioContext();
    const player = playerOn(ctx);
    player.setCheckSound("blip");
    player.playCheckSound();
    expect(chains(ctx).map((chain) => chain.source)).toMatchObject([{ wave: "square" }]);
  });

  it.each([
    [48000, 0.012, 576],
    [44100, 0.012, 529],
    [44100, 0.02, 882],
    [10, 0.012, 1],
  ])("at %i Hz fills a %s s noise buffer with %i samples in [-1, 1)", (rate, seconds, samples) => {
    const ctx = new FakeAudioContext();
    ctx.sampleRate = rate;
    const draws = [0, 0.5, 0.999999];
    let i = 0;
    const player = new AudioCuePlayer({
      createOutput: () => ctx as unknown as AudioContext,
      speech: undefined,
      random: () => draws[i++ % draws.length],
    });
    player.playCheckSound(seconds === 0.012 ? "click" : "switch");
    const buffer = (ctx.sources[0] as FakeBufferSource).buffer!;
    expect(buffer.length).toBe(samples);
    expect(buffer.numberOfChannels).toBe(1);
    const data = [...buffer.getChannelData(0)];
    expect(Math.min(...data)).toBeGreaterThanOrEqual(-1);
    expect(Math.max(...data)).toBeLessThan(1);
    expect(data[0]).toBe(-1);
  });

  it("lets every node go once its source has stopped", () => {
    const ctx = new FakeAudioContext();
    playerOn(ctx).playCheckSound("switch");
    expect(ctx.nodes.some((node) => node.disconnected)).toBe(false);
    ctx.sources.forEach((source) => source.end());
    expect(ctx.nodes.every((node) => node.disconnected)).toBe(true);
  });
});

describe("completion chime", () => {
  it("plays two sine tones, the second 0.12 s after the first", () => {
    const ctx = new FakeAudioContext();
    ctx.currentTime = t;
    playerOn(ctx).playCompletionChime();
    expect(chains(ctx)).toEqual([
      {
        source: { wave: "sine", frequency: [["set", 987.77, 2]] },
        filter: undefined,
        stages: ["gain"],
        gain: [
          ["set", 0, 2],
          ["linear", 0.14, 2.03],
          ["exponential", 0.001, 2.4],
        ],
        plays: [2, 2.4],
        reachesOutput: true,
      },
      {
        source: { wave: "sine", frequency: [["set", 1318.51, 2.12]] },
        filter: undefined,
        stages: ["gain"],
        gain: [
          ["set", 0, 2.12],
          ["linear", 0.14, 2.15],
          ["exponential", 0.001, 2.72],
        ],
        plays: [2.12, 2.72],
        reachesOutput: true,
      },
    ]);
  });
});

describe("volume and output", () => {
  it.each([0, -0.2])("builds nothing and creates no output at volume %s", (volume) => {
    const createOutput = vi.fn(() => new FakeAudioContext() as unknown as AudioContext);
    const player = new AudioCuePlayer({ createOutput, speech: undefined });
    player.setVolume(volume);
    player.playCheckSound("beep");
    player.playCompletionChime();
    expect(createOutput).not.toHaveBeenCalled();
  });

  it.each([
    [1.7, 0.32],
    [1, 0.32],
    [0.25, 0.08],
  ])("at volume %s the beep starts at %s", (volume, level) => {
    const ctx = new FakeAudioContext();
    playerOn(ctx, volume).playCheckSound("beep");
    expect(chains(ctx)[0].gain[0]).toEqual(["set", level, 0]);
  });

  it("plays at full level before any volume is given", () => {
    const ctx = new FakeAudioContext();
    new AudioCuePlayer({
      createOutput: () => ctx as unknown as AudioContext,
      speech: undefined,
    }).playCompletionChime();
    expect(chains(ctx)[0].gain[1]).toEqual(["linear", 0.28, 0.03]);
  });

  it("creates the output on the first play, keeps it, and asks it to resume while suspended", () => {
    const ctx = new FakeAudioContext();
    ctx.state = "suspended";
    const createOutput = vi.fn(() => ctx as unknown as AudioContext);
    const player = new AudioCuePlayer({ createOutput, speech: undefined });
    expect(createOutput).not.toHaveBeenCalled();
    player.playCheckSound();
    player.playCompletionChime();
    expect(createOutput).toHaveBeenCalledTimes(1);
    expect(ctx.resumeCalls).toBe(2);
    expect(ctx.sources).toHaveLength(4);
    ctx.state = "running";
    player.playCheckSound();
    expect(ctx.resumeCalls).toBe(2);
  });

  it("suspends the output once the last cue has had time to play, and wakes it for the next", () => {
    const ctx = new FakeAudioContext();
    const timers: [() => void, number][] = [];
    const player = new AudioCuePlayer({
      createOutput: () => ctx as unknown as AudioContext,
      speech: undefined,
      setTimeout: (callback, ms) => timers.push([callback, ms]),
    });
    player.playCheckSound();
    player.playCompletionChime();
    expect(timers.map(([, ms]) => ms)).toEqual([outputIdleMs, outputIdleMs]);
    timers[0][0]();
    expect(ctx.suspendCalls).toBe(0);
    timers[1][0]();
    expect(ctx.state).toBe("suspended");
    player.playCheckSound();
    expect(ctx.resumeCalls).toBe(1);
    ctx.state = "running";
    timers[1][0]();
    expect(ctx.suspendCalls).toBe(1);
    timers[2][0]();
    expect(ctx.suspendCalls).toBe(2);
  });

  it("stays silent, without throwing, when the output fails", async () => {
    const refusing = new FakeAudioContext();
    refusing.state = "suspended";
    refusing.resume = () => Promise.reject(new Error("not allowed"));
    refusing.createGain = () => {
      throw new Error("no gain");
    };
    const outputs = [
      () => {
        throw new Error("no device");
      },
      () => refusing as unknown as AudioContext,
    ];
    for (const createOutput of outputs) {
      const player = new AudioCuePlayer({ createOutput, speech: undefined });
      expect(() => {
        player.playCheckSound("click");
        player.playCompletionChime();
      }).not.toThrow();
    }
    await Promise.resolve();
  });
});
