"""The repository's files as git sees them: tracked ones and new ones not ignored."""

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
