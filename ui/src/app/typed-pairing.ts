// A browser without a camera pairs by the six digits the desktop shows: the code is spent as a
// pairing link's would be, and the page then loads again to join the desktop.

import { browserTraits, deviceName } from "../bridge/device-name";
import { pairDevice } from "../bridge/served-page";
import type { TypedCodeOutcome } from "./PairingScreen.svelte";

export async function pairWithTypedCode(code: string): Promise<TypedCodeOutcome> {
  const paired = await pairDevice(fetch, code, deviceName(await browserTraits(navigator)));
  if ("refused" in paired) return paired.refused;
  location.reload();
  return "paired";
}
