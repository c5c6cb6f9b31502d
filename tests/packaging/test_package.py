#!/usr/bin/env python3
"""Builds the Debian package with CPack into a scratch folder and checks it as a user would get it.

Usage: test_package.py --build <build folder> --version <package version>

Checks: the control fields (the dependencies dpkg-shlibdeps computed from the program must name the Qt
libraries and libusb), the files the package must hold and that nothing else from the build tree leaks
into it, that the unpacked program answers --version, that the metadata's newest release is the package's
version, and what lintian, appstreamcli and desktop-file-validate say. Lintian's errors fail the test;
its warnings are printed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

METAINFO = "usr/share/metainfo/io.github.zetra_bench.zetra.metainfo.xml"
DESKTOP = "usr/share/applications/zetra.desktop"
ICON_SIZES = (16, 32, 48, 64, 128, 256)

EXPECTED_FILES = [
    "usr/bin/zetra",
    DESKTOP,
    METAINFO,
    "usr/share/icons/hicolor/scalable/apps/zetra.svg",
    "usr/share/man/man1/zetra.1.gz",
    "usr/share/doc/zetra/copyright",
    "usr/share/doc/zetra/changelog.Debian.gz",
    "lib/udev/rules.d/60-zetra-cp210x.rules",
] + [f"usr/share/icons/hicolor/{s}x{s}/apps/zetra.png" for s in ICON_SIZES]

# Libraries the program links; each must reach Depends through dpkg-shlibdeps.
REQUIRED_DEPENDS = ("libqt6core6", "libqt6gui6", "libqt6widgets6", "libusb-1.0-0")

TOOLS = ("cpack", "dpkg-deb", "dpkg-shlibdeps", "lintian", "appstreamcli", "desktop-file-validate")


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def build_package(build, scratch):
    result = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", scratch])
    if result.returncode != 0:
        sys.exit(f"cpack failed:\n{result.stdout}{result.stderr}")
    debs = [f for f in os.listdir(scratch) if f.endswith(".deb")]
    if len(debs) != 1:
        sys.exit(f"cpack made {debs}, not one .deb")
    return os.path.join(scratch, debs[0])


def package_names(depends):
    """The package names of a Depends field, alternatives included."""
    return {re.split(r"[\s(]", alternative.strip())[0] for alternative in re.split(r"[,|]", depends)}


def check_control(deb, version, checks):
    fields = {name: run(["dpkg-deb", "-f", deb, name]).stdout.strip()
              for name in ("Package", "Version", "Depends")}
    checks.expect(fields["Package"] == "zetra", f"Package is {fields['Package']!r}")
    checks.expect(fields["Version"] == version,
                  f"Version is {fields['Version']!r}, the project's is {version}")
    names = package_names(fields["Depends"])
    for library in REQUIRED_DEPENDS:
        checks.expect(library in names, f"Depends lacks {library}: {fields['Depends']!r}")
    # dpkg-shlibdeps writes versioned dependencies; a hand-written list would not have them.
    checks.expect(re.search(r"libqt6core6 \(>= [^)]+\)", fields["Depends"]) is not None,
                  f"libqt6core6 in Depends has no version from dpkg-shlibdeps: {fields['Depends']!r}")


def check_files(root, checks):
    present = set()
    for folder, _, files in os.walk(root):
        for name in files:
            present.add(os.path.relpath(os.path.join(folder, name), root))
    for path in EXPECTED_FILES:
        checks.expect(path in present, f"missing from the package: {path}")
    for path in sorted(present - set(EXPECTED_FILES)):
        checks.expect(False, f"not meant for the package: {path}")
    program = os.path.join(root, "usr/bin/zetra")
    if os.path.exists(program):
        checks.expect(os.access(program, os.X_OK), "usr/bin/zetra is not executable")
        sections = run(["objdump", "-h", program]).stdout
        checks.expect(".debug_info" not in sections, "usr/bin/zetra is not stripped")


def check_program(root, version, checks):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = run([os.path.join(root, "usr/bin/zetra"), "--version"], env=env, timeout=60)
    upstream = version.rsplit("-", 1)[0]
    checks.expect(result.returncode == 0, f"zetra --version exited {result.returncode}: {result.stderr}")
    checks.expect(re.search(rf"\b{re.escape(upstream)}\b", result.stdout) is not None,
                  f"zetra --version says {result.stdout!r}, the package is {upstream}")


def check_metadata(root, version, checks):
    metainfo = os.path.join(root, METAINFO)
    with open(metainfo, encoding="utf-8") as f:
        releases = re.findall(r'<release\s+version="([^"]+)"', f.read())
    upstream = version.rsplit("-", 1)[0]
    checks.expect(releases[:1] == [upstream],
                  f"the newest release in the metainfo is {releases[:1]}, not {upstream}")
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
    checks.expect(result.returncode == 0, f"appstreamcli validate:\n{result.stdout}{result.stderr}")
    result = run(["desktop-file-validate", os.path.join(root, DESKTOP)])
    checks.expect(result.returncode == 0 and not result.stdout.strip(),
                  f"desktop-file-validate:\n{result.stdout}{result.stderr}")


def check_lintian(deb, checks):
    # Every instance of a tag, not the first few ("--no-tag-display-limit" in older lintian).
    result = run(["lintian", "--tag-display-limit", "0", deb])
    lines = (result.stdout + result.stderr).splitlines()
    errors = [line for line in lines if line.startswith("E:")]
    others = [line for line in lines if re.match(r"[WIPX]:", line)]
    if others:
        print("lintian, not failing:\n  " + "\n  ".join(others))
    checks.expect(not errors, "lintian errors:\n  " + "\n  ".join(errors))
    # Lintian exits 1 when it could not check the package at all; 2 is for the errors it found.
    checks.expect(result.returncode != 1, f"lintian could not run: {result.stderr}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()

    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        sys.exit("missing tools: " + ", ".join(missing))

    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="zetra-package-") as scratch:
        deb = build_package(args.build, os.path.join(scratch, "out"))
        print("package:", os.path.basename(deb))
        root = os.path.join(scratch, "root")
        result = run(["dpkg-deb", "-x", deb, root])
        if result.returncode != 0:
            sys.exit(f"dpkg-deb -x failed: {result.stderr}")
        check_control(deb, args.version, checks)
        check_files(root, checks)
        if os.path.exists(os.path.join(root, "usr/bin/zetra")):
            check_program(root, args.version, checks)
        if os.path.exists(os.path.join(root, METAINFO)) and os.path.exists(os.path.join(root, DESKTOP)):
            check_metadata(root, args.version, checks)
        check_lintian(deb, checks)

    for failure in checks.failures:
        print("FAIL:", failure)
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
