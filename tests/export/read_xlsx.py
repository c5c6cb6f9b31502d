"""Prints what an .xlsx file holds as JSON: sheet names, the first sheet's column widths and
alignments, and its non-empty cells with their types. Exit code 77 when openpyxl is missing."""
import json
import sys

try:
    import openpyxl
    from openpyxl.utils.escape import unescape
except ImportError:
    sys.exit(77)

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
out = {"sheets": book.sheetnames, "columns": {}, "cells": {}}
for letter, dim in sheet.column_dimensions.items():
    out["columns"][letter] = {"width": dim.width, "horizontal": dim.alignment.horizontal}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        # A control character in a text is written as an _xHHHH_ escape, which the spreadsheet programs
        # decode on reading; this version of openpyxl leaves it as it stands.
        if isinstance(value, str):
            value = unescape(value)
        out["cells"][cell.coordinate] = {
            "type": cell.data_type,
            "value": value,
            "horizontal": cell.alignment.horizontal,
        }
json.dump(out, sys.stdout)
