#!/usr/bin/python3
"""Makes Contents.xls, the blank contents workbook that the set-up program puts into the
data root's EMPTY folder, and that "Export Contents Excel" fills for the insured.

Run once by hand (needs Debian's libreoffice-calc-nogui); the produced file is kept in the
repository beside this script:  ./make_template.py  [output folder]
The contents tests' filled workbooks are made by the same code (contents/tests/data/make_fixtures.py).

Sheets: "Instructions", "Summary", "Items" (one row per item) and "Lists", the control
sheet with every named cell and the two room lists in column D with their use flags in
column E: the fixed list from D2 (written by the export) and the insured's own rooms from
D502. An item's room is picked from the rooms of both lists and kept as text.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

FIRST_ITEM_ROW = 2
LAST_POSSIBLE_ROW = 2001
STATIC_BEGIN = 2
USER_BEGIN = 502
USER_END = 601
ROOMS = ["Living Room", "Family Room", "Kitchen", "Dining Room", "Master Bedroom", "Bedroom 2",
         "Bathroom", "Den", "Laundry", "Garage"]
COLUMNS = ["Room", "Quantity", "Units", "Item Description", "Age Years", "Age Months", "Comments",
           "Make", "Model", "Serial", "Purchased From", "Est. Unit Cost", "Depreciation",
           "Total Replacement Cost"]
COLUMN_NAMES = ["RoomColumn", "QtyColumn", "UnitOfMeasureColumn", "ItemDescColumn", "AgeYearColumn",
                "AgeMonthColumn", "CommentsColumn", "MakeColumn", "ModelColumn", "SerialColumn",
                "PurchasedFromColumn", "EstUnitCostColumn", "DepreciationColumn", "TotalRCColumn"]

items_range = "$Items.$A${0}:$N${1}".format(FIRST_ITEM_ROW, LAST_POSSIBLE_ROW)
room_range = "$Items.$A${0}:$A${1}".format(FIRST_ITEM_ROW, LAST_POSSIBLE_ROW)
desc_range = "$Items.$D${0}:$D${1}".format(FIRST_ITEM_ROW, LAST_POSSIBLE_ROW)

def text(value):
    return '<table:table-cell office:value-type="string"><text:p>{0}</text:p></table:table-cell>'.format(escape(value))

def number(value):
    return '<table:table-cell office:value-type="float" office:value="{0}"><text:p>{0}</text:p></table:table-cell>'.format(value)

def formula(expr):
    return '<table:table-cell table:formula="of:={0}"/>'.format(escape(expr, {'"': '&quot;'}))

def row(cells):
    return "<table:table-row>" + "".join(cells) + "</table:table-row>"

def empty_rows(count):
    return '<table:table-row table:number-rows-repeated="{0}"><table:table-cell/></table:table-row>'.format(count)

def build(computer_id=0, claim_id=0, header=("", "", ""), rooms=None, user_rooms=(), items=()):
    """The flat document: `rooms` and `user_rooms` are (name, flag) pairs, `items` rows of cells."""
    rooms = [(r, "1") for r in ROOMS] if rooms is None else rooms
    # The control sheet: label in A, named cell in B; rooms in D with use flags in E.
    control = [("Workstation", "ComputerId", number(computer_id)),
               ("Claim", "ClaimId", number(claim_id)),
               ("Adjuster", "DisplayName", text(header[0])),
               ("Claim Number", "DisplayClaimNo", text(header[1])),
               ("Date of Loss", "DisplayDateOfLoss", text(header[2])),
               ("First item row", "FirstItemRow", number(FIRST_ITEM_ROW)),
               ("Last item row", "LastItemRow",
                formula("MAX([.B7];SUMPRODUCT(MAX(([{0}]<>\"\")*ROW([{0}]))))".format(items_range))),
               ("Next item number", "NextUniqueId",
                formula("1+SUMPRODUCT(((([{0}]<>\"\")+([{1}]<>\"\"))>0)*1)".format(room_range, desc_range))),
               ("Fixed rooms begin", "RoomStaticListBegin", text("$D${0}".format(STATIC_BEGIN))),
               ("Fixed rooms end", "RoomStaticListEnd", text("$D${0}".format(STATIC_BEGIN + max(len(rooms), 1) - 1))),
               ("Own rooms begin", "RoomUserListBegin", text("$D${0}".format(USER_BEGIN))),
               ("Own rooms end", "RoomUserListEnd", text("$D${0}".format(USER_END)))]
    for i, name in enumerate(COLUMN_NAMES):
        control.append((COLUMNS[i] + " column", name, number(i + 1)))

    lists_rows = [row([text("Setting"), text("Value"), "<table:table-cell/>", text("Rooms"), text("In use (0 = no)")])]
    for r in range(2, USER_END + 1):
        cells = []
        if r - 2 < len(control):
            label, _, cell = control[r - 2]
            cells += [text(label), cell]
        else:
            cells += ["<table:table-cell/>", "<table:table-cell/>"]
        cells.append("<table:table-cell/>")
        if STATIC_BEGIN <= r < STATIC_BEGIN + len(rooms):
            cells += [text(rooms[r - STATIC_BEGIN][0]), text(rooms[r - STATIC_BEGIN][1])]
        elif USER_BEGIN <= r < USER_BEGIN + len(user_rooms):
            cells += [text(user_rooms[r - USER_BEGIN][0]), text(user_rooms[r - USER_BEGIN][1])]
        elif r == USER_BEGIN - 1:
            cells += [text("Your own rooms below:")]
        lists_rows.append(row(cells))

    named = "".join('<table:named-range table:name="{0}" table:base-cell-address="$Lists.$A$1" '
                    'table:cell-range-address="$Lists.$B${1}"/>'.format(name, i + 2)
                    for i, (_, name, _) in enumerate(control))

    validation = ('<table:content-validations><table:content-validation table:name="rooms" '
                  'table:condition="of:cell-content-is-in-list([$Lists.$D${0}:$D${1}])" '
                  'table:allow-empty-cell="true" table:display-list="unsorted">'
                  '<table:error-message table:display="true" table:message-type="stop" table:title="Room">'
                  '<text:p>Pick a room of the list (add your own rooms on the Lists sheet).</text:p>'
                  '</table:error-message></table:content-validation></table:content-validations>').format(STATIC_BEGIN, USER_END)

    item_rows = row([text(c) for c in COLUMNS])
    for cells in items:
        item_rows += row([c if c.startswith("<") else text(c) for c in cells])
    item_rows += ('<table:table-row table:number-rows-repeated="{0}">'
                  '<table:table-cell table:content-validation-name="rooms"/>'
                  '<table:table-cell table:number-columns-repeated="13"/></table:table-row>').format(LAST_POSSIBLE_ROW - 1 - len(items))

    instructions = "".join(row([text(t)]) for t in [
        "Contents inventory",
        "List every damaged or lost item on the Items sheet, one row per item.",
        "Pick the item's room from the list in the Room column; add rooms of your own on the Lists sheet, below 'Your own rooms below:'.",
        "Enter the depreciation as a percentage (25% for a quarter).",
        "Return the saved workbook to your adjuster. Do not change the Lists sheet's settings."])

    summary = (row([text("Items listed"), formula("SUMPRODUCT(([{0}]<>\"\")*1)".format(desc_range))]) +
               row([text("Total replacement cost"), formula("SUM([$Items.$N${0}:$N${1}])".format(FIRST_ITEM_ROW, LAST_POSSIBLE_ROW))]))

    def table(name, rows, columns=1):
        return ('<table:table table:name="{0}"><table:table-column table:number-columns-repeated="{1}"/>{2}</table:table>'
                .format(name, columns, rows))

    doc = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
           'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
           'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
           'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
           'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
           '<office:body><office:spreadsheet>' + validation +
           table("Instructions", instructions) + table("Summary", summary, 2) +
           table("Items", item_rows, 14) + table("Lists", "".join(lists_rows), 5) +
           '<table:named-expressions>' + named + '</table:named-expressions>'
           '</office:spreadsheet></office:body></office:document>')

    return doc


def convert(doc, target):
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "Contents.fods")
        with open(source, "w", encoding="utf-8") as f:
            f.write(doc)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                        "--convert-to", "xls:MS Excel 97", "--outdir", work, source], check=True)
        shutil.copy(os.path.join(work, "Contents.xls"), target)


if __name__ == "__main__":
    out_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
    convert(build(), os.path.join(out_dir, "Contents.xls"))
    print("written", os.path.join(out_dir, "Contents.xls"))
