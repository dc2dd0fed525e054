import { describe, expect, it } from "vitest";
import { FakeCore } from "../bridge/fake-core";
import { DownloadNotice } from "./download-notice.svelte";

describe("the download notice", () => {
  it("names the download, then where the window saved it, ignoring a payload without a path", () => {
    const core = new FakeCore();
    const notice = new DownloadNotice(core);
    core.emit("download-saved", { path: "/home/pilot/Downloads/early.zip" });
    expect(notice.text).toBeNull();

    notice.started("quilmora-avions.zip");
    expect(notice.text).toBe("quilmora-avions.zip is handed to the browser's downloads.");
    core.emit("download-saved", { path: "" });
    core.emit("download-saved", "garbage");
    expect(notice.text).toBe("quilmora-avions.zip is handed to the browser's downloads.");
    core.emit("download-saved", { path: "/home/pilot/Downloads/quilmora-avions-1.zip" });
    expect(notice.text).toBe("Saved as /home/pilot/Downloads/quilmora-avions-1.zip");

    notice.started("c172.json");
    expect(notice.text).toBe("c172.json is handed to the browser's downloads.");
  });
});
