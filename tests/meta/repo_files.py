"""The repository's files as git sees them: tracked ones and new ones not ignored."""

import os
import subprocess
import sys

# CTest takes this exit status for "skipped": a source tree that is not a git work tree has no list.
SKIP = 77


def repository_files(root):
    try:
        out = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
            check=True, capture_output=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"not a git work tree, nothing to check: {error}", file=sys.stderr)
        sys.exit(SKIP)
    return sorted({p for p in out.decode("utf-8").split("\0") if p})


def run_check(check):
    """Runs check(files, read) over the repository named by the first argument (default: here), prints
    each fault and returns the exit status: 1 when there is any."""
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    files = [f for f in repository_files(root) if os.path.isfile(os.path.join(root, f))]

    def read(path):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            return f.read()

    faults = check(files, read)
    for fault in faults:
        print(fault)
    return 1 if faults else 0
