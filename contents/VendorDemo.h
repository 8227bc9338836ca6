#pragma once
// A small vendor folder of made-up rows: every category of the Dataware search, the
// replacement chains with each status code, features and other vendors' prices. The
// set-up program writes it into a new data root so that the search can be tried.

#include <QString>

// Writes the vendor tables as this system's tables into `folder` (made when missing).
void MakeDemoVendorTables(const QString &folder);
