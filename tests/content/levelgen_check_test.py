#!/usr/bin/env python3
"""The level generator's --check names each level file that differs from its design, and no other.

    levelgen_check_test.py LEVELGEN CONTENT_DIR

Runs the check of the hill levels over a copy of the shipped files in which one level was edited by
hand and another is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    levelgen, content = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="levelgen-check-") as copy:
        shutil.copytree(os.path.join(content, "levels"), os.path.join(copy, "levels"))
        edited = os.path.join(copy, "levels", "hill", "09.json")
        with open(edited) as f:
            text = f.read()
        rougher = text.replace('"roughness": 0.15', '"roughness": 0.2', 1)
        if rougher == text:
            print("%s has no roughness 0.15 to edit" % edited)
            return 1
        with open(edited, "w") as f:
            f.write(rougher)
        missing = os.path.join(copy, "levels", "hill", "12.json")
        os.remove(missing)
        run = subprocess.run([sys.executable, levelgen, "--check", "--only", "hill", "--content-dir", copy],
                             capture_output=True, text=True)
        print(run.stdout + run.stderr, end="")
        named = sorted(line.split(":")[0] for line in run.stdout.splitlines() if line.startswith(copy))
        if run.returncode != 1 or named != sorted([edited, missing]):
            print("expected exit code 1 naming %s and %s; got %d naming %s" % (edited, missing, run.returncode, named))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
