import { describe, expect, it } from "vitest";
import { FakeCore } from "../bridge/fake-core";
import { updateCore } from "./update-core";

const release = { version: "0.3.0", currentVersion: "0.2.2", manifest: { version: "0.3.0" } };

describe("updateCore on the fake core", () => {
  it("has no update commands while updates are disabled", async () => {
    const core = updateCore(new FakeCore());
    await expect(core.check({})).rejects.toThrow('unknown command "update_check"');
    await expect(core.manualDownloadUrl()).rejects.toThrow("unknown command");
  });

  it("hears the progress of its own installation only", async () => {
    const fake = new FakeCore();
    fake.updatesEnabled = true;
    fake.updater.release = release;
    fake.updater.holdInstall = true;
    const core = updateCore(fake);
    expect(await core.check({ "X-Update-Channel": "stable" })).toEqual(release);
    expect(fake.updater.checks).toEqual([{ "X-Update-Channel": "stable" }]);

    const heard: unknown[] = [];
    const installing = core.install((event) => heard.push(event));
    fake.updater.progress({ event: "Started", contentLength: null });
    fake.updater.finishInstall();
    await installing;
    fake.updater.progress({ event: "Finished" });
    expect(heard).toEqual([{ event: "Started", contentLength: null }]);
  });

  it("keeps a failed installation pending for a retry, and closes it on request", async () => {
    const fake = new FakeCore();
    fake.updatesEnabled = true;
    fake.updater.release = release;
    fake.updater.installError = "download failed: timed out";
    const core = updateCore(fake);
    await core.check({});
    await expect(core.install(() => {})).rejects.toThrow("download failed: timed out");
    fake.updater.installError = undefined;
    await expect(core.install(() => {})).resolves.toBeUndefined();
    await expect(core.install(() => {})).rejects.toThrow("no_pending_update");
    await core.check({});
    await core.close();
    await expect(core.install(() => {})).rejects.toThrow("no_pending_update");
  });
});
