"""Where a change waits before it is on disk: the pilot's click on a theme to the page's write
call, that call to the stored file being replaced (the window in which a kill -9 loses the
change), and to the page's acknowledgement. Then the same write posted with nothing repainting.
Run: python3 bench/save_window.py (needs the real binary, as the e2e tests do)."""

import statistics
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from harness import Display, Session, Workspace, wait_for  # noqa: E402
from main_window import MainWindow  # noqa: E402

ROUNDS = 21

STAMP_WRITES = """
const core = window.webkit.messageHandlers.core;
const post = core.postMessage.bind(core);
const now = () => performance.timeOrigin + performance.now();
window.__stamps = [];
document.addEventListener('click', () => window.__stamps.push(['click', now()]), true);
core.postMessage = (message) => {
  if (message.cmd !== 'storage_write' || message.args.key !== 'fdc:theme') return post(message);
  window.__stamps.push(['post', now()]);
  return post(message).then((value) => { window.__stamps.push(['ack', now()]); return value; });
};
"""

POST_DIRECTLY = """
const t = performance.timeOrigin + performance.now();
window.webkit.messageHandlers.core.postMessage({cmd: 'storage_write',
  args: {key: 'fdc:theme', text: JSON.stringify({theme: arguments[0]})}});
return t;
"""


def replaced_at(path, action):
    """Wall-clock milliseconds at which `path` changed after `action` ran."""
    before = path.stat().st_mtime_ns if path.exists() else 0
    seen = {}

    def watch():
        end = time.time() + 5
        while time.time() < end:
            if path.exists() and path.stat().st_mtime_ns != before:
                seen["at"] = time.time() * 1000
                return

    watcher = threading.Thread(target=watch)
    watcher.start()
    result = action()
    watcher.join()
    return seen.get("at", float("nan")), result


def summary(name, values):
    values = sorted(values)
    print(f"{name:34s} median {statistics.median(values):6.1f} ms  max {values[-1]:6.1f} ms")


def main():
    workspace = Workspace()
    display = Display(workspace)
    session = Session(workspace)
    try:
        window = MainWindow(session)
        theme_file = workspace.app_folder / "theme.json"
        session.execute(STAMP_WRITES)
        to_post, to_file, to_ack = [], [], []
        for round_number in range(ROUNDS):
            session.execute("window.__stamps = [];")
            button = f'[data-testid="theme-selector"] button:nth-of-type({round_number % 3 + 1})'
            at, _ = replaced_at(theme_file, lambda: window.click(button))
            stamps = dict(wait_for(lambda: (lambda s: s if len(s) >= 3 else None)(
                session.execute("return window.__stamps;")), 10, "the acknowledgement"))
            to_post.append(stamps["post"] - stamps["click"])
            to_file.append(at - stamps["post"])
            to_ack.append(stamps["ack"] - stamps["post"])
        quiet = []
        for round_number in range(ROUNDS):
            at, posted = replaced_at(theme_file, lambda: session.execute(
                POST_DIRECTLY, "day" if round_number % 2 else "night"))
            quiet.append(at - posted)
            time.sleep(0.3)
        summary("click to write call", to_post)
        summary("write call to file replaced", to_file)
        summary("write call to acknowledgement", to_ack)
        summary("same, nothing repainting: to file", quiet)
    finally:
        session.close()
        display.close()
        workspace.remove()


if __name__ == "__main__":
    main()
