#!/usr/bin/env python3
"""Fails when two paths of the repository differ only by the case of their letters.

Usage: check_path_case.py <repository root>

On a file system that ignores case (Windows, macOS) such paths are one file, so a checkout there loses
one of them. Folders count as well as files: App/x.cpp and app/y.cpp would land in one folder.
"""

import os
import sys
from collections import defaultdict

# No __pycache__ beside the scripts: it would show up as a new file of the work tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from repo_files import repository_files  # noqa: E402


def case_clashes(paths):
    """Groups (sorted lists) of distinct paths, files or folders, that are equal when case is ignored."""
    spellings = defaultdict(set)
    for path in paths:
        parts = path.split("/")
        for n in range(1, len(parts) + 1):
            prefix = "/".join(parts[:n])
            spellings[prefix.casefold()].add(prefix)
    return sorted(sorted(group) for group in spellings.values() if len(group) > 1)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    clashes = case_clashes(repository_files(root))
    for group in clashes:
        print("paths that differ only by case: " + ", ".join(group))
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
