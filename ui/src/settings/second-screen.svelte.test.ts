import { describe, expect, it } from "vitest";
import { FakeCore } from "../bridge/fake-core";
import { SecondScreenStore } from "./second-screen.svelte";

function secondScreen(stored = { secondScreen: false, secondScreenPort: 8740 }) {
  const core = new FakeCore();
  const settings = { ...stored };
  const pauses: { ms: number; then: () => void }[] = [];
  const store = new SecondScreenStore(core, settings, {
    now: () => 1_000_000,
    wait: (ms, then) => void pauses.push({ ms, then }),
  });
  const commands = () => core.calls.map(({ cmd, args }) => `${cmd} ${JSON.stringify(args)}`);
  return { core, settings, store, pauses, commands };
}

describe("SecondScreenStore", () => {
  it("serves at start-up on the stored port when the pilot left it on, and lists the devices", async () => {
    const { store, commands } = secondScreen({ secondScreen: true, secondScreenPort: 8750 });
    await store.start();
    expect(commands()).toEqual([
      "second_screen_status {}",
      "paired_devices {}",
      'second_screen_start {"port":8750}',
    ]);
    expect([store.serving, store.url, store.error]).toEqual([true, "http://192.168.1.5:8750/", ""]);
    expect(store.devices.map((device) => device.name)).toEqual(["Safari on iPad"]);
  });

  it("shows the core's refusal, then serves once the pilot picks a free port", async () => {
    const { core, settings, store } = secondScreen();
    core.portsInUse.add(8740);
    await store.start();
    expect(store.serving).toBe(false);
    await store.setEnabled(true);
    expect([store.serving, store.error]).toEqual([
      false,
      "cannot listen on 0.0.0.0:8740: Address already in use",
    ]);
    expect(await store.setPort(80)).toBe(false);
    expect(await store.setPort(8741)).toBe(true);
    expect([store.serving, store.url, store.error]).toEqual([true, "http://192.168.1.5:8741/", ""]);
    expect(settings).toEqual({ secondScreen: true, secondScreenPort: 8741 });
  });

  it("shows a pairing code and its short code until each expires, and none once stopped", async () => {
    const { settings, store, pauses } = secondScreen({
      secondScreen: true,
      secondScreenPort: 8740,
    });
    await store.start();
    await store.newPairingCode();
    expect(store.pairing).toEqual({
      url: "http://192.168.1.5:8740/#pair=FAKE1",
      expiresAt: 1_000_000 + 600_000,
      shortCode: "123457",
      shortCodeExpiresAt: 1_000_000 + 120_000,
    });
    expect(pauses.map((pause) => pause.ms)).toEqual([600_000, 120_000]);
    pauses[1].then();
    expect([store.pairing?.url, store.pairing?.shortCode]).toEqual([
      "http://192.168.1.5:8740/#pair=FAKE1",
      null,
    ]);
    // The first code's timers leave the second alone.
    await store.newPairingCode();
    pauses[0].then();
    expect([store.pairing?.url, store.pairing?.shortCode]).toEqual([
      "http://192.168.1.5:8740/#pair=FAKE2",
      "123458",
    ]);
    pauses[2].then();
    expect(store.pairing).toBeNull();

    await store.newPairingCode();
    await store.setEnabled(false);
    expect([store.serving, store.url, store.pairing, settings.secondScreen]).toEqual([
      false,
      null,
      null,
      false,
    ]);
    await store.newPairingCode();
    expect(store.error).toBe("pair_device: the second screen is off");
  });

  it("clears the codes a device used, and the short code that wrong tries retired", async () => {
    const { core, store } = secondScreen({ secondScreen: true, secondScreenPort: 8740 });
    await store.start();
    await store.newPairingCode();
    core.emit("pairing-changed", { link: true, shortCode: false });
    expect([store.pairing?.url, store.pairing?.shortCode]).toEqual([
      "http://192.168.1.5:8740/#pair=FAKE1",
      null,
    ]);
    core.emit("pairing-changed", "garbage");
    expect(store.pairing).not.toBeNull();
    core.emit("pairing-changed", { link: false, shortCode: false });
    expect(store.pairing).toBeNull();
  });

  it("renames a device as the core keeps the name, and shows a refusal", async () => {
    const { store, commands } = secondScreen();
    await store.start();
    await store.rename("dev-ipad", "Kneeboard iPad");
    expect(commands().at(-1)).toBe('rename_device {"id":"dev-ipad","name":"Kneeboard iPad"}');
    expect(store.devices.map((device) => device.name)).toEqual(["Kneeboard iPad"]);
    await store.rename("gone", "x");
    expect(store.error).toBe('rename_device: no device "gone"');
  });

  it("revokes a device and follows the core's list of devices", async () => {
    const { core, store } = secondScreen();
    await store.start();
    await store.revoke("dev-ipad");
    expect(store.devices).toEqual([]);
    core.emit("devices-changed", [
      { id: "d2", name: "Chrome on Android", pairedAt: 5, lastSeen: 6 },
      { id: 3, name: "no id" },
      "garbage",
    ]);
    expect(store.devices).toEqual([
      { id: "d2", name: "Chrome on Android", pairedAt: 5, lastSeen: 6 },
    ]);
  });
});
