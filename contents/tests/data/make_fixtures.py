#!/usr/bin/python3
"""Makes the filled contents workbooks of the import tests from the blank workbook's own
maker, each saved by LibreOffice as an Excel 97 file (run once by hand; the files are kept
beside this script). Workstation 4242, claim 1 is the tests' own claim."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "template"))
import make_template as t  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = ("Adams, Kim B", "CLM-0042", "03/14/2024")
ROOMS = [("Kitchen", "1"), ("Den", ""), ("Garage", "0"), ("Attic", "1")]
USER_ROOMS = [("Sun Room", "1"), ("Shed", "0")]

def items(*rows):
    return list(rows)

# Room, Qty, Units, Description, Age years, Age months, Comments, Make, Model, Serial,
# Purchased from, Est. unit cost, Depreciation, Total replacement cost.
TOASTER = [t.formula("[$Lists.$D$2]"), t.number(2), "EA", "Toaster", t.number(3), t.number(6.5), "Chrome",
           "Acme", "T-100", "SN1", "Main Street Store", t.number(25.5), t.number(0.3), t.number(51)]
LAMP = ["Den", t.number(1), "EA", "Floor lamp", t.number(4), t.number(7), "", "Lumo", "", "", "Web",
        t.number(80), "lots", t.number(80)]
EMPTY = ["<table:table-cell/>"] * 14
CHAIR = [t.formula("[$Lists.$D$502]"), t.number(4), "EA", "Patio chair", t.number(2), "<table:table-cell/>", "",
         "", "", "", "", t.number(30), t.number(0.25), t.number(120)]
RAKE = ["Garage", t.number(1), "EA", "Rake", t.number(1), t.number(0), "", "", "", "", "", t.number(15),
        t.number(0), t.number(15)]

FIXTURES = {
    "items.xls": dict(computer_id=4242, claim_id=1, items=items(TOASTER, LAMP, EMPTY, CHAIR)),
    "foreign.xls": dict(computer_id=777, claim_id=99, items=items(TOASTER)),
    "noitems.xls": dict(computer_id=4242, claim_id=1, items=()),
    "unlisted.xls": dict(computer_id=4242, claim_id=1, items=items(TOASTER, RAKE, LAMP)),
    "unstamped.xls": dict(computer_id=0, claim_id=0, items=items(TOASTER)),
}

for name, args in FIXTURES.items():
    t.convert(t.build(header=HEADER, rooms=ROOMS, user_rooms=USER_ROOMS, **args), os.path.join(HERE, name))
    print("written", name)
