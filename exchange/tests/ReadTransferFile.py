#!/usr/bin/python3
"""Reads a warehouse claim transfer file on its own, from the published layout, and prints
what it holds as JSON:

    ReadTransferFile.py TRANSFER_FILE PACKAGE_OUT

version, the stored CRC and the one computed here (the complement of the standard CRC-32
of everything after the first 8 bytes), the file's and the package's length, and every
header field by name: integers, dates and amounts as numbers, texts as the hex of their
whole field. The package is written to PACKAGE_OUT for unzip.
"""

import json
import struct
import sys
import zlib

HEADER = 1116
I32 = [("CompanyUID", 0), ("EmployeeUID", 4), ("RegionUID", 8), ("OfficeUID", 12),
       ("DepartmentUID", 16), ("SrvClaimID", 20), ("CLVersion", 24), ("ClaimType", 1011)]
DOUBLES = [("CLVerDate", 28)] + [(n, 657 + 8 * i) for i, n in enumerate(
    ["DReceived", "DAssigned", "DContacted", "DInspected", "DClosed", "DPaid", "DateOfLoss", "DInvoiced"])] + [
    (n, 866 + 8 * i) for i, n in enumerate(
        ["Total Hours", "Total Miles", "Total Phone Bill", "Total Photos", "Total Tolls", "Total Parking",
         "Total Reports", "Total Other", "Building_RCV", "APS_RCV", "Contents_RCV", "Building_Claim",
         "APS_Claim", "Contents_Claim", "ALE_Claim"])]
TEXTS = [("AdjCompany", 36, 41), ("AdjCompanyBranch", 77, 41), ("Reserved1", 118, 41), ("Reserved2", 159, 41),
         ("Reserved3", 200, 2), ("PolicyNumber", 202, 31), ("ClaimNumber", 233, 25), ("UsersClaimName", 258, 25),
         ("AdjLastname", 283, 25), ("AdjFirstname", 308, 19), ("AdjInitial", 327, 2), ("Agency", 329, 41),
         ("AgencyBranch", 370, 41), ("Carrier", 411, 41), ("CarrierBranch", 452, 41),
         ("AdjCompany2", 493, 41), ("AdjCompanyBranch2", 534, 41), ("Contractor", 575, 41),
         ("ContractorBranch", 616, 41), ("TypeOfClaim", 721, 25), ("TypeOfPolicy", 746, 25),
         ("TypeOfLoss", 771, 21), ("LZip", 792, 12), ("Primary Ins Last Name", 804, 41),
         ("Primary Ins First Name", 845, 19), ("Primary Ins Initial", 864, 2), ("Reserved4", 986, 25),
         ("Primary Ins City", 1015, 31), ("Primary Ins State", 1046, 3), ("Primary Ins Zip", 1049, 11),
         ("LCity", 1060, 31), ("LState", 1091, 3), ("LZip2", 1094, 11), ("CATNumber", 1105, 11)]


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    version, stored = struct.unpack_from("<iI", data, 0)
    header = data[8:8 + HEADER]
    package = data[8 + HEADER:]
    out = {"version": version, "storedCrc": stored,
           "computedCrc": (~zlib.crc32(data[8:])) & 0xFFFFFFFF,
           "length": len(data), "packageLength": len(package)}
    for name, at in I32:
        out[name] = struct.unpack_from("<i", header, at)[0]
    for name, at in DOUBLES:
        out[name] = struct.unpack_from("<d", header, at)[0]
    for name, at, size in TEXTS:
        out[name] = header[at:at + size].hex()
    with open(sys.argv[2], "wb") as f:
        f.write(package)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
