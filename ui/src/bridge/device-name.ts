// The name a served device is listed under on the desktop: the browser and the kind of device,
// "Chrome on Android phone", "Safari on iPad", or the model where the browser gives one,
// "Chrome on Pixel 8". The core numbers two devices that end up with one name.

export const maxDeviceNameLength = 64;

export interface BrowserTraits {
  userAgent: string;
  /** iPadOS's Safari calls itself a Mac: only its touch screen tells it apart. */
  maxTouchPoints?: number;
  /** The model the browser's client hints give, where it gives one. */
  model?: string;
}

const browsers: [RegExp, string][] = [
  [/Edg(e|A|iOS)?\//, "Edge"],
  [/OPR\/|Opera/, "Opera"],
  [/SamsungBrowser\//, "Samsung Internet"],
  [/Firefox\/|FxiOS\//, "Firefox"],
  [/Chrome\/|CriOS\//, "Chrome"],
  [/Safari\//, "Safari"],
];

const systems: [RegExp, string][] = [
  [/iPhone|iPod/, "iPhone"],
  [/CrOS/, "Chromebook"],
  [/Windows/, "Windows PC"],
  [/Macintosh|Mac OS X/, "Mac"],
  [/Linux/, "Linux PC"],
];

/**
 * The model in an Android user agent, "Android 14; Pixel 8)"; not the "K" that browsers which
 * hide the model put there, nor Firefox's "Mobile".
 */
function androidModel(userAgent: string): string | undefined {
  const model = /Android [\d.]+; ([^;)]+?)(?: Build\/[^;)]*)?\)/.exec(userAgent)?.[1]?.trim();
  return model && !/^(K|wv|Mobile|Tablet|[a-z]{2}[-_][a-z]{2})$/i.test(model) ? model : undefined;
}

function deviceKind({ userAgent, maxTouchPoints = 0, model }: BrowserTraits): string | undefined {
  if (/iPad/.test(userAgent) || (/Macintosh/.test(userAgent) && maxTouchPoints > 1)) return "iPad";
  if (/Android/.test(userAgent)) {
    return (
      model?.trim() ||
      androidModel(userAgent) ||
      (/Mobile/.test(userAgent) ? "Android phone" : "Android tablet")
    );
  }
  return systems.find(([pattern]) => pattern.test(userAgent))?.[1];
}

export function deviceName(traits: BrowserTraits): string {
  const browser = browsers.find(([pattern]) => pattern.test(traits.userAgent))?.[1] ?? "Browser";
  const kind = deviceKind(traits);
  return (kind ? `${browser} on ${kind}` : browser).slice(0, maxDeviceNameLength);
}

interface ClientHints {
  getHighEntropyValues(hints: string[]): Promise<{ model?: string }>;
}

/** What this browser tells of itself; the model only where it answers client hints. */
export async function browserTraits(
  browser: Pick<Navigator, "userAgent" | "maxTouchPoints"> & { userAgentData?: ClientHints },
): Promise<BrowserTraits> {
  let model: string | undefined;
  try {
    model = (await browser.userAgentData?.getHighEntropyValues(["model"]))?.model || undefined;
  } catch {
    // Hints refused: the user agent tells enough.
  }
  return { userAgent: browser.userAgent, maxTouchPoints: browser.maxTouchPoints, model };
}
