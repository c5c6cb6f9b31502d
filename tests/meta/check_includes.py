#!/usr/bin/env python3
"""Checks every include of the program's sources against the "Depends on:" line of its folder's README.

Usage: check_includes.py <repository root>

The rules:
- A folder whose README.md has a "Depends on:" paragraph is a layer. A folder of C++ sources without a
  README of its own is part of the nearest layer above it (resources/tools belongs to resources).
  Sources under tests/ and bench/ are not checked: they link whatever they exercise. Any other C++
  source outside every layer fails the check.
- An include is a project include when its path names a file of the repository from the root. A quoted
  include that only names a file beside the including one fails: includes name their folder from the
  root, so that each shows which layer it reaches into.
- A file may include the headers of its own layer. Every other layer must be named on the "Depends on:"
  line, as a folder (`link/usb`) or as one header (`charts/JournalRows.h`, which allows that header
  only). Parent and sub-folder layers are no exception, in either direction: a sub-folder includes its
  parent's headers only when its README names the parent, and a parent that uses its sub-folder names
  it (station names station/export), so the simulator or a platform backend cannot creep into the core
  of link unseen. Naming a folder allows that folder alone: a dependency on link does not reach link/usb.

Each include that breaks a rule is printed as file:line with the folder it reaches; the exit status is
1 when there is any.
"""

import os
import re
import sys

# No __pycache__ beside the scripts: it would show up as a new file of the work tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from repo_files import run_check  # noqa: E402

SOURCE_SUFFIXES = (".cpp", ".h")
UNCHECKED = ("tests/", "bench/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
NAME = re.compile(r"[A-Za-z0-9_.\-]+(?:/[A-Za-z0-9_.\-]+)*")


def folder_of(path):
    return os.path.dirname(path)


def depends_paragraph(readme_text):
    """The text from "Depends on:" to the end of its paragraph, or None."""
    lines = readme_text.splitlines()
    for i, line in enumerate(lines):
        at = line.find("Depends on:")
        if at < 0:
            continue
        paragraph = [line[at + len("Depends on:"):]]
        for following in lines[i + 1:]:
            if not following.strip():
                break
            paragraph.append(following)
        return " ".join(paragraph)
    return None


class Layers:
    def __init__(self, files, read):
        self.files = set(files)
        self.folders = {""}
        for f in files:
            d = folder_of(f)
            while d not in self.folders:
                self.folders.add(d)
                d = folder_of(d)
        # layer folder -> (README path, allowed folders, allowed single files)
        self.layers = {}
        for f in files:
            if os.path.basename(f) != "README.md" or not folder_of(f):
                continue
            paragraph = depends_paragraph(read(f))
            if paragraph is None:
                continue
            folders, headers = set(), set()
            for token in NAME.findall(paragraph):
                token = token.rstrip(".")
                if token in self.files:
                    headers.add(token)
                elif token in self.folders and token:
                    folders.add(token)
            self.layers[folder_of(f)] = (f, folders, headers)

    def layer_of(self, folder):
        """The nearest layer at or above the folder, or None."""
        d = folder
        while d:
            if d in self.layers:
                return d
            d = folder_of(d)
        return None

    def allows(self, layer, header):
        target_folder = folder_of(header)
        target = self.layer_of(target_folder) or target_folder
        if target == layer:
            return True, target
        _, folders, headers = self.layers[layer]
        return target in folders or header in headers, target


def check(files, read):
    """Every fault as a line of text."""
    layers = Layers(files, read)
    faults = []
    for path in files:
        if not path.endswith(SOURCE_SUFFIXES) or path.startswith(UNCHECKED):
            continue
        layer = layers.layer_of(folder_of(path))
        if layer is None:
            faults.append(f"{path}: its folder has no README.md with a \"Depends on:\" line")
            continue
        readme = layers.layers[layer][0]
        for number, line in enumerate(read(path).splitlines(), start=1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, header = m.groups()
            if header not in layers.files:
                beside = os.path.join(folder_of(path), header)
                if bracket == '"' and beside in layers.files:
                    faults.append(f"{path}:{number}: \"{header}\" does not name its folder from the "
                                  f"repository root ({beside})")
                continue  # not a file of the project
            allowed, target = layers.allows(layer, header)
            if not allowed:
                faults.append(f"{path}:{number}: includes {header} of folder {target}, which {readme} "
                              f"does not name on its \"Depends on:\" line")
    return faults


if __name__ == "__main__":
    sys.exit(run_check(check))
