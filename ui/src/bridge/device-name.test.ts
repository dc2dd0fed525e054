import { describe, expect, it } from "vitest";
import { browserTraits, deviceName, type BrowserTraits } from "./device-name";

const chromeOnAndroid = (device: string, mobile = " Mobile") =>
  `Mozilla/5.0 (Linux; Android 14; ${device}) AppleWebKit/537.36 Chrome/126.0${mobile} Safari/537.36`;

describe("deviceName", () => {
  it.each<[string, BrowserTraits, string]>([
    [
      "an iPhone",
      {
        userAgent:
          "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) Version/17.5 Mobile/15E148 Safari/604.1",
      },
      "Safari on iPhone",
    ],
    [
      "an iPad that says so",
      { userAgent: "Mozilla/5.0 (iPad; CPU OS 17_5 like Mac OS X) CriOS/126.0 Safari/604.1" },
      "Chrome on iPad",
    ],
    [
      "an iPad that calls itself a Mac",
      {
        userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Version/17.5 Safari/605.1.15",
        maxTouchPoints: 5,
      },
      "Safari on iPad",
    ],
    [
      "a Mac",
      {
        userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Version/17.5 Safari/605.1.15",
        maxTouchPoints: 0,
      },
      "Safari on Mac",
    ],
    ["a phone hiding its model", { userAgent: chromeOnAndroid("K") }, "Chrome on Android phone"],
    [
      "a tablet hiding its model",
      { userAgent: chromeOnAndroid("K", "") },
      "Chrome on Android tablet",
    ],
    [
      "a phone whose hints give the model",
      { userAgent: chromeOnAndroid("K"), model: "Pixel 8" },
      "Chrome on Pixel 8",
    ],
    [
      "a phone naming its model",
      {
        userAgent:
          "Mozilla/5.0 (Linux; Android 14; SM-S918B Build/UP1A) SamsungBrowser/25.0 Chrome/121.0 Mobile Safari/537.36",
      },
      "Samsung Internet on SM-S918B",
    ],
    [
      "Firefox on a phone",
      { userAgent: "Mozilla/5.0 (Android 14; Mobile; rv:128.0) Gecko/128.0 Firefox/128.0" },
      "Firefox on Android phone",
    ],
    [
      "a Windows PC",
      {
        userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/126.0 Safari/537.36 Edg/126.0",
      },
      "Edge on Windows PC",
    ],
    [
      "a Linux PC",
      { userAgent: "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0" },
      "Firefox on Linux PC",
    ],
    ["a program", { userAgent: "curl/8.5.0" }, "Browser"],
  ])("names %s", (_, traits, name) => {
    expect(deviceName(traits)).toBe(name);
  });

  it("keeps a long model within the core's limit", () => {
    const name = deviceName({ userAgent: chromeOnAndroid("K"), model: "M".repeat(80) });
    expect(name).toHaveLength(64);
  });
});

describe("browserTraits", () => {
  const userAgent = chromeOnAndroid("K");

  it("asks the client hints for the model, and does without where they fail", async () => {
    const hinting = {
      userAgent,
      maxTouchPoints: 5,
      userAgentData: { getHighEntropyValues: async () => ({ model: "Pixel 8" }) },
    };
    expect(await browserTraits(hinting)).toEqual({
      userAgent,
      maxTouchPoints: 5,
      model: "Pixel 8",
    });
    const refusing = {
      userAgent,
      maxTouchPoints: 5,
      userAgentData: { getHighEntropyValues: () => Promise.reject(new Error("not allowed")) },
    };
    expect((await browserTraits(refusing)).model).toBeUndefined();
    const desktop = {
      userAgent,
      maxTouchPoints: 0,
      userAgentData: { getHighEntropyValues: async () => ({ model: "" }) },
    };
    expect((await browserTraits(desktop)).model).toBeUndefined();
  });
});
