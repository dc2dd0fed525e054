import { describe, expect, it, vi } from "vitest";
import type { UpdateCore } from "./update-core";
import { coreLog, type UpdateLog } from "./update-log";
import { UpdateStore, type UpdateOptions } from "./update-store.svelte";

const release = (manifest: Record<string, unknown> = {}) => ({
  version: "0.3.0",
  currentVersion: "0.2.2",
  date: "2025-03-07 9:05:00.0 +01:00:00",
  notes: "Night-vision fixes",
  manifest: { version: "0.3.0", ...manifest },
});

/** A core whose answers each test scripts, recording every call in order. */
class ScriptedCore implements UpdateCore {
  calls: string[] = [];
  checkAnswer: () => Promise<unknown> = () => Promise.resolve(release());
  installRun: (onProgress: (event: unknown) => void) => Promise<void> = () => Promise.resolve();
  manualUrl = "https://updates.example.org/api/update/quilmora/latest/linux-x86_64";
  openFailure: Error | undefined;

  check(headers: Record<string, string>) {
    this.calls.push(`check ${JSON.stringify(headers)}`);
    return this.checkAnswer();
  }
  close() {
    this.calls.push("close");
    return Promise.resolve();
  }
  install(onProgress: (event: unknown) => void) {
    this.calls.push("install");
    return this.installRun(onProgress);
  }
  restart() {
    this.calls.push("restart");
    return Promise.resolve();
  }
  manualDownloadUrl() {
    return Promise.resolve(this.manualUrl);
  }
  openUrl(url: string) {
    this.calls.push(`open ${url}`);
    return this.openFailure ? Promise.reject(this.openFailure) : Promise.resolve();
  }
  log() {
    return Promise.resolve();
  }
}

function setUp(options: Partial<UpdateOptions> = {}) {
  const core = new ScriptedCore();
  const logged: string[] = [];
  const log: UpdateLog = {
    warn: (text) => logged.push(`warn ${text}`),
    error: (text) => logged.push(`error ${text}`),
  };
  const store = new UpdateStore(core, log, { enabled: true, locale: () => "fr", ...options });
  return { core, logged, store };
}

/** An installation that stays open until the test ends it, so the counters can be read. */
function heldInstall(core: ScriptedCore) {
  let emit: (event: unknown) => void = () => {};
  let finish: (error?: Error) => void = () => {};
  core.installRun = (onProgress) => {
    emit = onProgress;
    return new Promise((resolve, reject) => {
      finish = (error) => (error ? reject(error) : resolve());
    });
  };
  return { emit: (event: unknown) => emit(event), finish: (error?: Error) => finish(error) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("check", () => {
  it("asks with the channel and the pilot's language, and offers what it finds", async () => {
    const { core, store } = setUp();
    await store.check();
    expect(core.calls).toEqual(['check {"X-Update-Channel":"stable","X-Update-Locale":"fr"}']);
    expect(store.status).toBe("available");
    expect(store.info).toEqual({
      version: "0.3.0",
      currentVersion: "0.2.2",
      date: "2025-03-07T09:05:00+01:00",
      notes: "Night-vision fixes",
      mandatory: false,
    });
    expect(store.showBanner).toBe(true);
  });

  it.each([
    ["absent", {}, false],
    ["the text true", { mandatory: "true" }, false],
    ["false", { mandatory: false }, false],
    ["the boolean true", { mandatory: true }, true],
  ])(
    "makes an update mandatory only for a boolean true: %s",
    async (_name, manifest, mandatory) => {
      const { core, store } = setUp();
      core.checkAnswer = () => Promise.resolve(release(manifest));
      await store.check();
      expect(store.info?.mandatory).toBe(mandatory);
      expect(store.canDefer).toBe(!mandatory);
      store.dismiss();
      expect(store.dismissed).toBe(!mandatory);
      expect(store.showBanner).toBe(mandatory);
    },
  );

  it("is up to date when the core finds no newer release", async () => {
    const { core, store } = setUp();
    await store.check();
    core.checkAnswer = () => Promise.resolve(null);
    await store.check();
    expect([store.status, store.info, store.showBanner]).toEqual(["upToDate", undefined, false]);
  });

  it("logs a failed check and says it failed, never that the application is current", async () => {
    const { core, logged, store } = setUp();
    core.checkAnswer = () => Promise.reject(new Error("the update server answered HTTP 500"));
    await store.check();
    expect(logged).toEqual([
      "warn [updater] vérification impossible : the update server answered HTTP 500",
    ]);
    expect([store.status, store.info, store.showBanner]).toEqual(["checkFailed", undefined, false]);
  });

  it("treats an answer that is not a release as a failed check", async () => {
    const { core, logged, store } = setUp();
    core.checkAnswer = () => Promise.resolve({ notes: "no version" });
    await store.check();
    expect(store.status).toBe("checkFailed");
    expect(logged).toHaveLength(1);
  });

  it("does nothing while a check runs, and closes the pending release before the next", async () => {
    const { core, store } = setUp();
    await store.check();
    let answer: (value: unknown) => void = () => {};
    core.checkAnswer = () => new Promise((resolve) => (answer = resolve));
    const running = store.check();
    await settle();
    void store.check();
    expect(store.status).toBe("checking");
    answer(null);
    await running;
    expect(core.calls.map((call) => call.split(" ")[0])).toEqual(["check", "close", "check"]);
  });

  it("clears a deferral when a later check finds an update", async () => {
    const { store } = setUp();
    await store.check();
    store.dismiss();
    expect(store.showBanner).toBe(false);
    await store.check();
    expect([store.dismissed, store.showBanner]).toEqual([false, true]);
  });

  it("asks nothing when updates are disabled", async () => {
    const { core, store } = setUp({ enabled: false });
    await store.check();
    expect([core.calls, store.status, store.showBanner]).toEqual([[], "idle", false]);
  });
});

describe("install", () => {
  it("counts the download, then restarts", async () => {
    const { core, store } = setUp();
    await store.check();
    const download = heldInstall(core);
    const installing = store.install();
    expect([store.status, store.downloaded, store.total]).toEqual(["downloading", 0, undefined]);
    download.emit({ event: "Started", contentLength: 1000 });
    download.emit({ event: "Progress", chunkLength: 333 });
    download.emit({ event: "Progress", chunkLength: 333 });
    expect([store.downloaded, store.total, store.progressPercent]).toEqual([666, 1000, 67]);
    download.emit({ event: "Finished" });
    expect([store.downloaded, store.progressPercent]).toEqual([1000, 100]);
    download.finish();
    await installing;
    expect(core.calls.slice(1)).toEqual(["install", "restart"]);
  });

  it.each([
    ["no announced length, finished", null, [400], true, 400, undefined],
    ["a half rounds up", 1000, [5], false, 5, 1],
    ["more than announced is capped", 1000, [900, 300], false, 1200, 100],
    ["an announced length of zero", 0, [10], false, 10, undefined],
  ])("progress with %s", async (_name, contentLength, chunks, finish, downloaded, percent) => {
    const { core, store } = setUp();
    await store.check();
    const download = heldInstall(core);
    void store.install();
    download.emit({ event: "Started", contentLength });
    for (const chunkLength of chunks) download.emit({ event: "Progress", chunkLength });
    if (finish) download.emit({ event: "Finished" });
    expect([store.downloaded, store.total ?? null, store.progressPercent]).toEqual([
      downloaded,
      contentLength,
      percent,
    ]);
  });

  it("fails with the version in the log, and a retry installs again without a new check", async () => {
    const { core, logged, store } = setUp();
    await store.check();
    core.installRun = () => Promise.reject(new Error("signature refused: wrong key id"));
    await store.install();
    expect(store.status).toBe("failed");
    expect(logged).toEqual([
      "error [update] installation impossible (0.3.0) : signature refused: wrong key id",
    ]);
    expect([store.showBanner, store.info?.version]).toEqual([true, "0.3.0"]);

    core.installRun = () => Promise.resolve();
    await store.install();
    expect(core.calls.map((call) => call.split(" ")[0])).toEqual([
      "check",
      "install",
      "install",
      "restart",
    ]);
  });

  it("does nothing unless an update is offered or has failed", async () => {
    const { core, store } = setUp();
    await store.install();
    core.checkAnswer = () => Promise.reject(new Error("offline"));
    await store.check();
    await store.install();
    expect(core.calls.filter((call) => call === "install")).toEqual([]);
  });
});

describe("openManualDownload", () => {
  it("opens the build's manual download address, and only logs a failure", async () => {
    const { core, logged, store } = setUp();
    await store.openManualDownload();
    core.openFailure = new Error("no browser");
    await store.openManualDownload();
    expect(core.calls).toEqual([`open ${core.manualUrl}`, `open ${core.manualUrl}`]);
    expect(logged).toEqual(["warn [update] ouverture du lien impossible : no browser"]);
  });
});

describe("coreLog", () => {
  it("writes to the console at the same level only when the core cannot take the entry", async () => {
    const fallback = { warn: vi.fn(), error: vi.fn() };
    const sent: string[] = [];
    const log = coreLog((level, message) => {
      sent.push(`${level} ${message}`);
      return level === "error" ? Promise.reject(new Error("bridge gone")) : Promise.resolve();
    }, fallback);
    log.warn("[update] a");
    log.error("[update] b");
    await settle();
    expect(sent).toEqual(["warn [update] a", "error [update] b"]);
    expect(fallback.warn).not.toHaveBeenCalled();
    expect(fallback.error).toHaveBeenCalledWith("[update] b");
  });
});
