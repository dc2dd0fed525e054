"""scripts/release as maintainers run it, its output on a loopback update server, and an older
Windows program under wine, installed as pilots install it, updating itself from that server."""

import base64
import hashlib
import json
import shutil
import subprocess
import threading
import unittest
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

from browser import Browser
from harness import IDENTIFIER, ROOT, Display, Workspace, kill_tree, wait_for
from main_window import MainWindow
from test_windows import EDGE_KEY, FAKE_EDGE, WINE, WINESERVER, windows_path

# The release's builds, kept between runs: the next run then rebuilds only what the version and
# the server's address change.
BUILDS = ROOT / "build-release-test"
# The Linux executable of the release is the one scripts/test builds, in the configuration a
# release builds; the Windows installer is built by scripts/release itself.
LINUX_BINARY = ROOT / "build" / "quilmora"
OLDER = "0.1.0"
INSTALLED = "drive_c/users/*/AppData/Local/Programs/Quilmora/quilmora.exe"


def built_version():
    cache = (ROOT / "build" / "CMakeCache.txt").read_text()
    return next(line.split("=", 1)[1] for line in cache.splitlines()
                if line.startswith("QUILMORA_VERSION:"))


class UpdateServer:
    """Serves `files` (path → bytes) on loopback; anything else is a 404."""

    def __init__(self):
        self.files = {}
        self.requested = []
        server = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                server.requested.append(self.path)
                body = server.files.get(self.path)
                self.send_response(200 if body is not None else 404)
                self.send_header("Content-Length", str(len(body or b"")))
                self.end_headers()
                self.wfile.write(body or b"")

            def log_message(self, *args):
                pass

        self.http = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.http.server_address[1]}"
        threading.Thread(target=self.http.serve_forever, daemon=True).start()

    def close(self):
        self.http.shutdown()
        self.http.server_close()


def run(argv, log):
    """Runs a build step to its end, its output in `log`; fails with the output's end."""
    with open(log, "ab") as out:
        done = subprocess.run(argv, stdout=out, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL, timeout=3600, check=False)
    if done.returncode != 0:
        tail = log.read_text(errors="replace").splitlines()[-40:]
        raise AssertionError(f"{argv[0]} failed ({done.returncode}):\n" + "\n".join(tail))


class WindowsReleaseTest(unittest.TestCase):
    """One release and one older program for every case; each case installs the older program
    again, starts it (its window a stand-in Edge, the page in Chromium) and presses Install."""

    @classmethod
    def setUpClass(cls):
        cls.workspace = Workspace()
        cls.closers = [cls.workspace.remove]
        try:
            cls._release_and_older_program()
            cls._prefix()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def _release_and_older_program(cls):
        root = cls.workspace.root
        log = root / "builds.log"
        for name in ("key", "other"):
            run(["minisign", "-G", "-W", "-p", root / f"{name}.pub", "-s", root / f"{name}.key"],
                log)
        cls.server = UpdateServer()
        cls.closers.append(cls.server.close)
        cls.version = built_version()
        cls.release = release = root / "release"
        run([ROOT / "scripts" / "release", "--version", cls.version, "--notes", "Night fixes",
             "--date", "2027-01-20 10:00 +01:00", "--key", root / "key.key",
             "--origin", cls.server.origin, "--base-url", cls.server.origin + "/packages",
             "--binary", LINUX_BINARY, "--build-dir", BUILDS, "--out", release], log)
        cls.manifest = json.loads((release / "manifest.json").read_text())
        cls.packages = {f"/packages/{path.name}": path.read_bytes()
                        for path in release.iterdir() if path.suffix not in (".json", ".minisig")}
        cls.installer_path = "/packages/" + cls.manifest["platforms"]["windows-x86_64"][
            "url"].rsplit("/", 1)[1]
        cls.new_program = (BUILDS / "windows" / "quilmora.exe").read_bytes()

        # The version pilots have: built the same way, in the same folder, with the same server
        # and key, so that only what the version changes is compiled again.
        public_key = base64.b64encode((root / "key.pub").read_bytes()).decode()
        run([ROOT / "scripts" / "build-windows", "--build", "--dir", BUILDS / "windows",
             "--host", BUILDS / "linux", "-DQUILMORA_TESTS=OFF", f"-DQUILMORA_VERSION={OLDER}",
             f"-DQUILMORA_UPDATE_ORIGIN={cls.server.origin}",
             f"-DQUILMORA_UPDATE_PUBKEY={public_key}"], log)
        cls.older_installer = root / f"Quilmora-{OLDER}-setup.exe"
        shutil.copy(BUILDS / "windows" / cls.older_installer.name, cls.older_installer)

    @classmethod
    def _prefix(cls):
        """A prefix of its own, whose server keeps the virtual display it starts with, and the
        stand-in Edge registered where Edge registers."""
        cls.prefix = cls.workspace.root / "wine"
        cls.prefix.mkdir()
        display = Display(cls.workspace)
        cls.closers.append(display.close)
        cls.env = {**cls.workspace.env, "WINEPREFIX": str(cls.prefix), "WINEDEBUG": "-all",
                   "WINEDLLOVERRIDES": "mscoree,mshtml="}
        subprocess.run([WINESERVER, "-p"], env=cls.env, check=True)
        cls.closers.append(
            lambda: subprocess.run([WINESERVER, "-k"], env=cls.env, check=False))
        cls.wine("reg", "add", EDGE_KEY, "/ve", "/d", windows_path(FAKE_EDGE), "/f")

    @classmethod
    def tearDownClass(cls):
        for close in reversed(cls.closers):
            close()

    @classmethod
    def wine(cls, *argv):
        subprocess.run([WINE, *argv], env=cls.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, timeout=180,
                       check=True)

    def setUp(self):
        self.case_closers = []
        self.cases = 0

    def tearDown(self):
        self.end_case()

    def install_older(self):
        """The older program installed over whatever a case left, with no documents yet."""
        self.wine(str(self.older_installer), "/S")
        self.installed = wait_for(lambda: next(self.prefix.glob(INSTALLED), None), 60,
                                  "the older program installed")
        self.data = next(self.prefix.glob("drive_c/users/*/AppData/Local")) / IDENTIFIER
        shutil.rmtree(self.data, ignore_errors=True)
        self.older_program = self.installed.read_bytes()
        self.cases += 1
        self.case = f"{self.id().rsplit('.', 1)[1]}-{self.cases}"
        self.report = self.workspace.root / f"edge-{self.case}.txt"
        self.env["QUILMORA_FAKE_EDGE_REPORT"] = windows_path(self.report)
        self.server.files = {**self.packages}
        self.server.requested.clear()

    def end_case(self):
        for close in reversed(self.case_closers):
            close()
        self.case_closers = []

    def serve_manifest(self, manifest):
        path = f"/api/update/quilmora/stable/windows/x86_64/{OLDER}"
        self.server.files[path] = json.dumps(manifest).encode()

    def windows_opened(self):
        lines = self.report.read_text().splitlines() if self.report.exists() else []
        return [line[4:] for line in lines if line.startswith("url ")]

    def start_and_install(self):
        """The installed older program, its page, and the pilot pressing Install."""
        with open(self.workspace.root / f"quilmora-{self.case}.log", "ab") as log:
            program = subprocess.Popen([WINE, str(self.installed)], env=self.env, stdout=log,
                                       stderr=log, stdin=subprocess.DEVNULL)
        self.case_closers.append(lambda: self.close_program(program))
        url = wait_for(lambda: self.windows_opened()[0], 90, "the older program's window")
        browser = Browser(self.workspace, self.case)
        self.case_closers.append(browser.close)
        browser.open(url)
        window = MainWindow(browser)
        banner = '[data-testid="update-banner"]'
        status = f"const banner = document.querySelector('{banner}');" \
                 "return banner ? banner.dataset.status : null;"
        wait_for(lambda: browser.execute(status) == "available", 60, "the update offered")
        window.click(f"{banner} .filled-button")
        return program, browser, status

    def close_program(self, program):
        """Edge's window closed, as the pilot closes it, ends whichever version runs."""
        Path(str(self.report) + ".close").touch()
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            kill_tree(program.pid)

    def test_the_older_program_finds_verifies_and_installs_the_release_silently(self):
        self.install_older()
        self.serve_manifest(self.manifest)
        program, _, _ = self.start_and_install()

        # The program ends for its installer, which replaces it without a question and starts
        # the new version, whose window opens in turn.
        self.assertEqual(program.wait(timeout=120), 0)
        wait_for(lambda: len(self.windows_opened()) == 2, 180, "the new version's window")
        self.assertIn(self.installer_path, self.server.requested)
        self.assertEqual(hashlib.sha256(self.installed.read_bytes()).hexdigest(),
                         hashlib.sha256(self.new_program).hexdigest())
        key = rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{IDENTIFIER}"
        listed = subprocess.run([WINE, "reg", "query", key, "/v", "DisplayVersion"],
                                env=self.env, capture_output=True, timeout=60, check=True)
        self.assertIn(self.version, listed.stdout.decode(errors="replace"))

    def test_a_tampered_installer_or_another_keys_signature_is_refused_and_nothing_installed(self):
        tampered = bytearray(self.packages[self.installer_path])
        tampered[len(tampered) // 2] ^= 0x01
        signed_by_other = self.workspace.root / "other.minisig"
        subprocess.run(["minisign", "-S", "-s", self.workspace.root / "other.key", "-m",
                        self.release / self.installer_path.rsplit("/", 1)[1],
                        "-x", signed_by_other], check=True, stdout=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL, timeout=60)
        other_manifest = json.loads(json.dumps(self.manifest))
        other_manifest["platforms"]["windows-x86_64"]["signature"] = base64.b64encode(
            signed_by_other.read_bytes()).decode()
        rows = [
            ("one bit of the installer changed", self.manifest, bytes(tampered),
             "does not match its signature"),
            ("the entry signed with another key", other_manifest,
             self.packages[self.installer_path], "signed with another key"),
        ]
        for name, manifest, installer, reason in rows:
            with self.subTest(name):
                self.install_older()
                self.serve_manifest(manifest)
                self.server.files[self.installer_path] = installer
                program, browser, status = self.start_and_install()
                wait_for(lambda: browser.execute(status) == "failed", 120, "the refusal shown")
                self.assertIn(self.installer_path, self.server.requested)
                log = self.data / "logs" / "Quilmora.log"
                wait_for(lambda: reason in log.read_text(errors="replace"), 30, reason)
                self.assertIsNone(program.poll())
                self.assertEqual(self.installed.read_bytes(), self.older_program)
                self.assertEqual(list((self.data / "updates").glob("*")), [])
                self.assertEqual(len(self.windows_opened()), 1)
                self.end_case()


if __name__ == "__main__":
    unittest.main(verbosity=2)
