#!/usr/bin/env python3
"""The repository checks on small made-up trees: each rule breaks where it should, and only there."""

import os
import sys
import unittest

# No __pycache__ beside the scripts: it would show up as a new file of the work tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_includes import check  # noqa: E402
from check_links import check as check_links  # noqa: E402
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


# A layered build whose link lines keep every rule: a core without widgets, a library that names one
# header of another folder, a sub-folder's library made by its parent's CMakeLists.txt, a library that
# only gathers the platform's backend, a pkg-config module behind a variable, and a program.
LINK_TREE = {
    "common/README.md": "# common\n\nDepends on: Qt Core and Gui only.\n",
    "common/CMakeLists.txt": "add_library(z_common STATIC Text.cpp Text.h)\n"
                             "target_link_libraries(z_common PUBLIC Qt6::Core Qt6::Gui)\n",
    "core/README.md": "# core\n\nDepends on: common, Qt Core.\n",
    "core/Capability.h": "#pragma once\n",
    "core/CMakeLists.txt": "add_library(z_core STATIC\n  Capability.cpp Capability.h\n)\n"
                           "target_link_libraries(z_core PUBLIC z_common Qt6::Core)\n",
    "analysis/README.md": "# analysis\n\nDepends on: core/Capability.h (Cp and Cpk), common, Qt Core.\n",
    "analysis/CMakeLists.txt": "add_library(z_analysis STATIC Histogram.cpp)\n"
                               "# the core for Capability.cpp alone\n"
                               "target_link_libraries(z_analysis PUBLIC z_common Qt6::Core PRIVATE z_core)\n",
    "charts/README.md": "# charts\n\nDepends on: core, common, Qt Widgets, Qt Charts and Qt Print\nSupport.\n",
    "charts/CMakeLists.txt": "find_package(Qt6 REQUIRED COMPONENTS Charts PrintSupport)\n"
                             "add_library(z_charts STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Frame.cpp)\n"
                             "target_link_libraries(z_charts PUBLIC z_core z_common\n"
                             "  Qt6::Widgets Qt6::Charts Qt6::PrintSupport)\n",
    "link/README.md": "# link\n\nDepends on: common, Qt Core.\n",
    "link/sim/README.md": "# link/sim\n\nDepends on: link (the bridge interface), common.\n",
    "link/usb/README.md": "# link/usb\n\nDepends on: link, common, libusb-1.0.\n",
    "link/CMakeLists.txt": "add_library(z_link STATIC Data.cpp)\n"
                           "target_link_libraries(z_link PUBLIC z_common Qt6::Core)\n"
                           "add_library(z_link_sim STATIC sim/Bridge.cpp sim/Bridge.h)\n"
                           "target_link_libraries(z_link_sim PUBLIC z_link)\n"
                           "pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET GLOBAL libusb-1.0)\n"
                           "add_library(z_link_usb STATIC usb/Usb.cpp)\n"
                           "target_link_libraries(z_link_usb PUBLIC z_link PRIVATE PkgConfig::LIBUSB)\n"
                           "add_library(z_link_platform INTERFACE)\n"
                           "target_link_libraries(z_link_platform INTERFACE z_link_usb)\n",
    "export/README.md": "# export\n\nDepends on: common, Qt Core and Gui, libxlsxwriter (and ActiveQt with\n"
                        "ole32 when enabled).\n",
    "export/CMakeLists.txt": "pkg_check_modules(XLSXWRITER QUIET IMPORTED_TARGET xlsxwriter)\n"
                             "set(Z_XLSXWRITER PkgConfig::XLSXWRITER)\n"
                             "add_library(z_export STATIC Xlsx.cpp)\n"
                             "target_link_libraries(z_export PUBLIC z_common PRIVATE ${Z_XLSXWRITER})\n"
                             "if(WIN32)\n"
                             "  target_sources(z_export PRIVATE Ax.cpp)\n"
                             "  target_link_libraries(z_export PRIVATE Qt6::AxContainer ole32)\n"
                             "endif()\n",
    "app/README.md": "# app\n\nDepends on: charts, link (and link/sim; link/usb, the platform's bridge),\n"
                     "common, Qt Widgets.\n",
    "app/CMakeLists.txt": "add_library(z_app STATIC Main.cpp)\n"
                          "target_link_libraries(z_app PUBLIC z_charts z_link Qt6::Widgets)\n"
                          "add_executable(program Startup.cpp)\n"
                          "target_link_libraries(program PRIVATE z_app z_link_sim z_link_platform)\n",
    "tests/CMakeLists.txt": "add_executable(test_core TestCore.cpp)\n"
                            "target_link_libraries(test_core PRIVATE z_core z_charts Qt6::Test)\n",
}


def run_links(tree):
    return check_links(sorted(tree), tree.__getitem__)


class LinkLayers(unittest.TestCase):
    def test_layered_build_passes(self):
        self.assertEqual(run_links(LINK_TREE), [])

    def test_each_fault_is_named_with_file_line_and_what_is_linked(self):
        # (what is wrong, files changed, the one fault expected: file:line, then what it mentions)
        cases = [
            ("a core library links widgets",
             {"core/CMakeLists.txt": "add_library(z_core STATIC Capability.cpp)\n"
                                     "target_link_libraries(z_core PUBLIC z_common Qt6::Widgets)\n"},
             "core/CMakeLists.txt:2", "z_core links Qt6::Widgets (Qt Widgets), which core/README.md"),
            ("a library of a folder the README does not name",
             {"analysis/CMakeLists.txt": "add_library(z_analysis STATIC Histogram.cpp)\n"
                                         "target_link_libraries(z_analysis PRIVATE z_core z_charts)\n"},
             "analysis/CMakeLists.txt:2", "z_charts (of folder charts)"),
            ("a sub-folder's library made by its parent's CMakeLists.txt is the sub-folder's",
             {"link/sim/README.md": "Depends on: common.\n"}, "link/CMakeLists.txt:4",
             "z_link_sim links z_link (of folder link), which link/sim/README.md"),
            ("a gathering library counts for the target that links it",
             {"app/README.md": "Depends on: charts, link, link/sim, common, Qt Widgets.\n"},
             "app/CMakeLists.txt:4", "program links z_link_usb through z_link_platform (of folder link/usb)"),
            ("a pkg-config module",
             {"link/usb/README.md": "Depends on: link, common, libusb.\n"}, "link/CMakeLists.txt:7",
             "pkg-config libusb-1.0"),
            ("a variable stands for its value",
             {"export/README.md": "Depends on: common, Qt Core and Gui, ActiveQt, ole32.\n"},
             "export/CMakeLists.txt:4", "pkg-config xlsxwriter"),
            ("a variable without a value",
             {"common/CMakeLists.txt": "add_library(z_common STATIC Text.cpp)\n"
                                       "target_link_libraries(z_common PUBLIC Qt6::Core ${NOWHERE})\n"},
             "common/CMakeLists.txt:2", "${NOWHERE}"),
            ("\"Qt\" leads a list, and the list ends",
             {"common/README.md": "Depends on: Qt Core, libpng and Gui.\n"},
             "common/CMakeLists.txt:2", "Qt6::Gui (Qt Gui)"),
            ("a library of the system, under a condition",
             {"export/README.md": "Depends on: common, Qt Core and Gui, libxlsxwriter, ActiveQt.\n"},
             "export/CMakeLists.txt:7", "ole32 (library ole32)"),
            ("a program is checked too",
             {"app/CMakeLists.txt": LINK_TREE["app/CMakeLists.txt"].replace("z_link_sim", "z_link_sim z_export")},
             "app/CMakeLists.txt:4", "program links z_export (of folder export)"),
            ("a library built in two folders",
             {"link/CMakeLists.txt": LINK_TREE["link/CMakeLists.txt"].replace("sim/Bridge.h", "usb/Usb.h")},
             "link/CMakeLists.txt:3", "z_link_sim is built from sources of the folders link/sim, link/usb"),
        ]
        for what, change, where, mention in cases:
            with self.subTest(what):
                faults = run_links({**LINK_TREE, **change})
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
