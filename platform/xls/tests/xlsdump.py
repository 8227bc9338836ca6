#!/usr/bin/python3
"""Prints a workbook as an independent reader (Debian's xlrd) sees it, as JSON: every
sheet's cells (type and value) and every defined name's sheet, row and column."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": [], "names": {}}
for sheet in book.sheets():
    cells = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY:
                cells["%d,%d" % (r, c)] = [cell.ctype, cell.value]
    out["sheets"].append({"name": sheet.name, "cells": cells})
for name in book.name_obj_list:
    if name.result is not None and name.result.kind == xlrd.oREF:
        ref = name.result.value[0]
        out["names"][name.name] = [ref.shtxlo, ref.rowxlo, ref.colxlo]
print(json.dumps(out))
