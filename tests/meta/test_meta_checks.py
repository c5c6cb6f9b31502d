#!/usr/bin/env python3
"""The repository checks on small made-up trees: each rule breaks where it should, and only there."""

import os
import sys
import unittest

# No __pycache__ beside the scripts: it would show up as a new file of the work tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import check  # noqa: E402
from check_path_case import case_clashes  # noqa: E402

# A layered tree that keeps every rule.
TREE = {
    "README.md": "# top\n\nNo line here: the root is no layer.\n",
    "common/README.md": "# common\n\nDepends on: Qt Core only.\n",
    "common/Text.h": "#pragma once\n#include <QString>\n",
    "link/README.md": "# link\n\nDepends on: common.\n",
    "link/Data.h": '#include "common/Text.h"\n',
    "link/Data.cpp": '#include "link/Data.h"\n',
    "link/sim/README.md": "# link/sim\n\nDepends on: link (the bridge\ninterface), common.\n",
    "link/sim/Bridge.h": '#include "link/Data.h"\n',
    "link/usb/README.md": "# link/usb\n\nDepends on: link, common.\n",
    "link/usb/Usb.h": '#include "link/Data.h"\n',
    "charts/README.md": "# charts\n\nDepends on: common.\n",
    "charts/Rows.h": "#pragma once\n",
    "charts/Frame.h": '#include "charts/Rows.h"\n',
    "station/README.md": "# station\n\nDepends on: station/export, charts, link, common.\n",
    "station/Station.cpp": '#include "station/export/Export.h"\n#include "charts/Frame.h"\n',
    "station/export/README.md": "# export\n\nDepends on: common; the row type `charts/Rows.h`.\n",
    "station/export/Export.h": '#include "charts/Rows.h"\n#include <xlsxwriter.h>\n#include "Generated.moc"\n',
    "resources/README.md": "# resources\n\nDepends on: no other folder.\n",
    "resources/tools/draw.cpp": "#include <QImage>\n",
    "tests/link/TestLink.cpp": '#include "station/export/Export.h"\n#include "TestLink.moc"\n',
}


def run(tree):
    return check(sorted(tree), tree.__getitem__)


class IncludeLayers(unittest.TestCase):
    def test_layered_tree_passes(self):
        self.assertEqual(run(TREE), [])

    def test_each_fault_is_named_with_file_line_and_folder(self):
        # (what is wrong, files changed or added, the one fault expected: file:line, then a folder or text)
        cases = [
            ("a lower folder includes a higher one",
             {"common/Text.h": '#pragma once\n#include "link/Data.h"\n'}, "common/Text.h:2", "folder link"),
            ("naming a folder does not reach its sub-folders",
             {"station/Station.cpp": '#include "link/usb/Usb.h"\n'}, "station/Station.cpp:1", "folder link/usb"),
            ("a folder names its sub-folder to include it",
             {"link/Data.cpp": '#include "link/Data.h"\n#include "link/sim/Bridge.h"\n'}, "link/Data.cpp:2",
             "folder link/sim"),
            ("a sub-folder names its parent to include it",
             {"link/usb/README.md": "Depends on: common.\n"}, "link/usb/Usb.h:1", "folder link"),
            ("naming one header allows that header alone",
             {"station/export/Export.h": '#include "charts/Frame.h"\n'}, "station/export/Export.h:1",
             "folder charts"),
            ("an include names its folder from the root",
             {"link/Data.cpp": '#include "common/Text.h"\n#include "Data.h"\n'}, "link/Data.cpp:2",
             "link/Data.h"),
            ("a folder without a README belongs to the layer above it",
             {"resources/tools/draw.cpp": '#include "common/Text.h"\n'}, "resources/tools/draw.cpp:1",
             "resources/README.md"),
            ("a README without the line makes no layer",
             {"gauge/README.md": "# gauge\n", "gauge/Meter.cpp": "\n"}, "gauge/Meter.cpp", "no README.md"),
            ("angle brackets are checked too",
             {"common/Text.h": "#include <station/export/Export.h>\n"}, "common/Text.h:1",
             "folder station/export"),
        ]
        for what, change, where, mention in cases:
            with self.subTest(what):
                faults = run({**TREE, **change})
                self.assertEqual(len(faults), 1, faults)
                self.assertTrue(faults[0].startswith(where + ":"), faults[0])
                self.assertIn(mention, faults[0])


class PathCase(unittest.TestCase):
    def test_clashes(self):
        cases = [
            ("distinct paths", ["app/Main.cpp", "app/Startup.cpp", "link/main.cpp"], []),
            ("two files", ["app/Main.cpp", "app/main.cpp", "app/Main.h"], [["app/Main.cpp", "app/main.cpp"]]),
            ("two folders", ["App/a.cpp", "app/b.cpp"], [["App", "app"]]),
            ("a file and a folder", ["docs", "Docs/x.md"], [["Docs", "docs"]]),
            ("non-Latin letters", ["resources/Нм.txt", "resources/нм.txt"],
             [["resources/Нм.txt", "resources/нм.txt"]]),
        ]
        for what, paths, expected in cases:
            with self.subTest(what):
                self.assertEqual(case_clashes(paths), expected)


if __name__ == "__main__":
    unittest.main()
