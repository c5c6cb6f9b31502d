#!/usr/bin/env python3
"""Checks what every library and program of the build links against the "Depends on:" line of its folder's README.

Usage: check_links.py <repository root>

The include check sees what a file includes; a library can still link a library of a layer it must not
use, and hand it on to everything that links it. This check reads the CMake files (CMakeLists.txt and
*.cmake) with the layers of check_includes.py; the files under tests/ and bench/ are read for the targets
they make, never checked: they link whatever they exercise.

Targets:
- Each add_library and add_executable whose name is written out is a target (not IMPORTED or ALIAS ones;
  those a function makes from its arguments, like the fuzzers, are not seen). Its folder is the folder of
  its sources, wherever the CMakeLists.txt stands (link/CMakeLists.txt builds zetra_link_sim from sim/,
  so that library is link/sim's), and its layer the nearest layer above that folder, as for includes.
  Sources in two layers fail.
- A library without sources of its own (an INTERFACE library that gathers others, like the platform's
  bridge) is no layer's code: it is not checked itself, and a target that links it is checked as linking
  what it links.

What a link line names, once `${VAR}` is replaced by every value set() or find_library() gives that
variable in any CMake file (a variable with no value found fails) and a generator expression by the name
at its end (`$<TARGET_OBJECTS:zetra_resources_data>`); the keywords PUBLIC, PRIVATE, INTERFACE and the
like, and linker flags ("-..."), are no names:
- A project target is allowed when it is of the same layer, when the README names its folder, or when it
  names one header of that folder: analysis names station/core/Capability.h and links the station's core
  for that header's code, and the include check keeps it to that header.
- A Qt module, `Qt6::Name` or `Qt::Name`, is allowed when the README names it as Qt's documentation
  does: "Qt" and the module's words, spaces and case aside. "Qt Core" allows Qt6::Core, "Qt Widgets"
  Qt6::Widgets, "Qt Print Support" Qt6::PrintSupport, "Qt SQL" Qt6::Sql, "Qt Serial Port"
  Qt6::SerialPort. One "Qt" may lead a list joined by commas and "and": "Qt Core and Gui" names Qt Core
  and Qt Gui. "ActiveQt" names the ActiveQt modules (Qt6::AxContainer, Qt6::AxServer, Qt6::AxBase).
- `PkgConfig::NAME` stands for the pkg-config modules that pkg_check_modules(NAME ...) looks for; each
  is allowed when the README has it as a word, itself or with "lib" before it ("libusb-1.0", "libpq",
  "libxlsxwriter" for the module xlsxwriter).
- Any other name is a library of the system or of another project, allowed the same way ("ole32").

Each link that breaks a rule is printed as file:line with the target, what it links and the README; the
exit status is 1 when there is any.
"""

import os
import re
import sys

# No __pycache__ beside the scripts: it would show up as a new file of the work tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import Layers, depends_paragraph, folder_of  # noqa: E402
from repo_files import run_check  # noqa: E402

UNCHECKED = ("tests/", "bench/")
COMMAND = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)[ \t]*\(")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}
LIBRARY_KINDS = {"STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "UNKNOWN", "EXCLUDE_FROM_ALL", "GLOBAL"}
EXECUTABLE_KINDS = {"WIN32", "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL"}
SOURCE_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}
PKG_KEYWORDS = {"REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH"}
FIND_LIBRARY_KEYWORDS = {"NAMES", "NAMES_PER_DIR", "HINTS", "PATHS", "PATH_SUFFIXES", "DOC", "REQUIRED",
                         "NO_DEFAULT_PATH", "NO_CACHE"}
VARIABLE = re.compile(r"\$\{([A-Za-z0-9_]+)\}")
GENERATOR_EXPRESSION = re.compile(r"\$<.*:([^:<>]+)>+")
ACTIVE_QT = {"axcontainer", "axserver", "axbase"}
QT_WORD = r"(?!Qt\b)[A-Z][A-Za-z0-9]*"
QT_NAME = rf"{QT_WORD}(?:\s+{QT_WORD})*"
QT_LIST = re.compile(rf"\bQt\s+({QT_NAME})((?:\s*(?:,|\band\b)\s*(?:Qt\s+)?{QT_NAME})*)")
QT_LIST_NEXT = re.compile(rf"(?:,|\band\b)\s*(?:Qt\s+)?({QT_NAME})")
README_WORD = re.compile(r"[A-Za-z0-9_.+\-]+")


def commands(text):
    """Every command call as (name in lower case, [(argument, line)], line)."""
    calls = []
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
        if c == "#":
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        m = COMMAND.match(text, i) if c.isalpha() or c == "_" else None
        if not m:
            i += 1
            continue
        name, start = m.group(1).lower(), line
        i, depth = m.end(), 1
        args, token, token_line = [], None, line

        def end_token():
            nonlocal token
            if token is not None:
                args.append((token, token_line))
            token = None

        while i < n and depth:
            c = text[i]
            if c == '"':
                close = i + 1
                while close < n and text[close] != '"':
                    close += 2 if text[close] == "\\" else 1
                if token is None:
                    token, token_line = "", line
                token += text[i + 1:close]
                line += text.count("\n", i, close)
                i = close + 1
                continue
            if c == "#" and token is None:
                i = text.find("\n", i)
                i = n if i < 0 else i
                continue
            if c in "()" or c.isspace():
                end_token()
                depth += {"(": 1, ")": -1}.get(c, 0)
                line += c == "\n"
            else:
                if token is None:
                    token, token_line = "", line
                token += c
            i += 1
        end_token()
        calls.append((name, args, start))
    return calls


class Target:
    def __init__(self, name, cmake, line, library):
        self.name, self.cmake, self.line, self.library = name, cmake, line, library
        self.sources = []  # source paths from the root
        self.links = []  # (item, line, CMake file)

    @property
    def gathers(self):
        """A library with no code of its own: what it links counts for those that link it."""
        return self.library and not self.sources


class Build:
    """The targets, variables and pkg-config modules of every CMake file."""

    def __init__(self, files, read):
        self.targets, self.variables, self.pkg_modules = {}, {}, {}
        calls = []
        for path in files:
            name = os.path.basename(path)
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                calls += [(path, c) for c in commands(read(path))]
        for path, (command, args, line) in calls:
            values = [a for a, _ in args]
            if command == "set" and values:
                ends = [i for i, v in enumerate(values) if v in ("CACHE", "PARENT_SCOPE")]
                self.variables.setdefault(values[0], []).extend(values[1:ends[0] if ends else None])
            elif command == "find_library" and len(values) > 1:
                names = values[values.index("NAMES") + 1:] if "NAMES" in values else values[1:2]
                names = names[:next((i for i, v in enumerate(names) if v in FIND_LIBRARY_KEYWORDS), None)]
                self.variables.setdefault(values[0], []).extend(names)
            elif command == "pkg_check_modules" and values:
                modules = [re.split(r"[<>=]", v)[0] for v in values[1:] if v not in PKG_KEYWORDS]
                self.pkg_modules.setdefault(values[0], []).extend(modules)
            elif command in ("add_library", "add_executable") and values and "${" not in values[0]:
                if "IMPORTED" in values or "ALIAS" in values:
                    continue
                kinds = LIBRARY_KINDS if command == "add_library" else EXECUTABLE_KINDS
                target = Target(values[0], path, line, command == "add_library")
                target.sources = self.paths(path, [v for v in values[1:] if v not in kinds])
                self.targets[values[0]] = target
        for path, (command, args, line) in calls:
            target = self.targets.get(args[0][0]) if args else None
            if target is None:
                continue
            if command == "target_sources":
                target.sources += self.paths(path, [a for a, _ in args[1:] if a not in SOURCE_KEYWORDS])
            elif command == "target_link_libraries":
                target.links += [(a, at, path) for a, at in args[1:] if a not in LINK_KEYWORDS]

    def paths(self, cmake, sources):
        """Sources as paths from the root; generated ones (in the build tree, from a generator
        expression or a variable) left out."""
        folder = folder_of(cmake)
        out = []
        for s in sources:
            s = s.replace("${CMAKE_CURRENT_SOURCE_DIR}", folder).replace("${CMAKE_CURRENT_LIST_DIR}", folder)
            for root in ("${PROJECT_SOURCE_DIR}/", "${CMAKE_SOURCE_DIR}/"):
                if s.startswith(root):
                    s = s[len(root):]
                    break
            else:
                if "$" not in s:
                    s = os.path.join(folder, s)
            if "$" not in s:
                out.append(os.path.normpath(s))
        return out

    def expand(self, item, inside=()):
        """The names an item of a link line stands for, or None when a variable has no value."""
        names = []
        m = VARIABLE.search(item)
        if m:
            values = self.variables.get(m.group(1))
            if values is None or m.group(1) in inside:
                return None
            for value in values:
                expanded = self.expand(item[:m.start()] + value + item[m.end():], inside + (m.group(1),))
                if expanded is None:
                    return None
                names += expanded
            return names
        g = GENERATOR_EXPRESSION.fullmatch(item)
        if g:
            item = g.group(1)
        return [] if not item or item.startswith("-") else [item]


class Allowed:
    """What one README's "Depends on:" line allows beyond project folders and headers."""

    def __init__(self, paragraph):
        self.qt = set()
        for m in QT_LIST.finditer(paragraph):
            names = [m.group(1)] + QT_LIST_NEXT.findall(m.group(2))
            self.qt |= {"".join(name.split()).lower() for name in names}
        if re.search(r"\bActiveQt\b", paragraph):
            self.qt |= ACTIVE_QT
        self.words = {w.rstrip(".").lower() for w in README_WORD.findall(paragraph)}

    def external(self, name):
        name = name.lower()
        return name in self.words or "lib" + name in self.words


def check(files, read):
    """Every fault as a line of text."""
    layers = Layers(files, read)
    build = Build(files, read)
    faults = []
    for target in build.targets.values():
        if target.cmake.startswith(UNCHECKED) or target.gathers:
            continue
        where = f"{target.cmake}:{target.line}: {target.name}"
        own = {layers.layer_of(folder_of(s)) or folder_of(s) for s in target.sources}
        if len(own) != 1:
            faults.append(f"{where} is built from sources of the folders {', '.join(sorted(own))}")
            continue
        layer = own.pop()
        if layer not in layers.layers:
            faults.append(f"{where}: its folder {layer} has no README.md with a \"Depends on:\" line")
            continue
        readme, folders, headers = layers.layers[layer]
        allowed = Allowed(depends_paragraph(read(readme)))
        header_layers = {layers.layer_of(folder_of(h)) or folder_of(h) for h in headers}
        for item, line, cmake, through in links_of(build, target):
            names = build.expand(item)
            at = f"{cmake}:{line}: {target.name}"
            via = f" through {through}" if through else ""
            if names is None:
                faults.append(f"{at} links {item}{via}, a variable with no value in any CMake file")
                continue
            for name in names:
                problem = judge(build, layers, layer, folders, header_layers, allowed, name)
                if problem:
                    faults.append(f"{at} links {name}{via} ({problem}), which {readme} does not name on "
                                  f"its \"Depends on:\" line")
    return faults


def links_of(build, target):
    """(item, line, CMake file, the gathering library it came through or None) of everything the target
    links, with what the gathering libraries it links link in their place, at the line that links them."""
    out, seen = [], set()

    def walk(t, through, where):
        for item, line, cmake in t.links:
            names = build.expand(item) or []
            gatherers = [build.targets[n] for n in names if n in build.targets and build.targets[n].gathers]
            if gatherers:
                for g in gatherers:
                    if g.name not in seen:
                        seen.add(g.name)
                        walk(g, through or g.name, where or (line, cmake))
            else:
                out.append((item, *(where or (line, cmake)), through))

    walk(target, None, None)
    return out


def judge(build, layers, layer, folders, header_layers, allowed, name):
    """Why the name is not allowed (what it is), or None when it is."""
    if name in build.targets:
        other = build.targets[name]
        their = {layers.layer_of(folder_of(s)) or folder_of(s) for s in other.sources} or {folder_of(other.cmake)}
        if their <= ({layer} | folders | header_layers):
            return None
        return "of folder " + ", ".join(sorted(their))
    namespace, _, module = name.rpartition("::")
    if namespace in ("Qt6", "Qt", "Qt5"):
        return None if module.lower() in allowed.qt else "Qt " + module
    if namespace == "PkgConfig":
        modules = build.pkg_modules.get(module) or [module.lower()]
        missing = [m for m in modules if not allowed.external(m)]
        return "pkg-config " + ", ".join(missing) if missing else None
    return None if allowed.external(module) else "library " + module


if __name__ == "__main__":
    sys.exit(run_check(check))
