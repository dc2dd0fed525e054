"""The interface's fake core against the real binary: the vitest contract in
ui/src/bridge/fake-core.contract.test.ts sends the same calls to a FakeCore and to
`quilmora --headless --serve` and compares the answers. Run here, where the binary is named; the
UI's own test run skips it."""

import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import BINARY, ROOT

CONTRACT = "src/bridge/fake-core.contract.test.ts"


class FakeCoreContractTest(unittest.TestCase):
    def test_the_fake_core_answers_like_the_headless_core(self):
        with tempfile.TemporaryDirectory() as folder:
            report = Path(folder) / "report.json"
            run = subprocess.run(
                ["npx", "vitest", "run", CONTRACT, "--reporter=json", f"--outputFile={report}"],
                cwd=ROOT / "ui",
                env={**os.environ, "QUILMORA_BINARY": str(BINARY)},
                capture_output=True,
                text=True,
                timeout=300,
            )
            results = json.loads(report.read_text()) if report.exists() else {}
        failures = [
            message
            for suite in results.get("testResults", [])
            for test in suite.get("assertionResults", [])
            for message in test.get("failureMessages", [])
        ]
        self.assertEqual(run.returncode, 0, "\n".join(failures) or run.stdout + run.stderr)
        # A contract that skipped (no binary) or found no test proves nothing.
        self.assertGreater(results.get("numPassedTests", 0), 0, run.stdout + run.stderr)
        self.assertEqual(results.get("numPendingTests", 0), 0, "the contract was skipped")


if __name__ == "__main__":
    unittest.main()
