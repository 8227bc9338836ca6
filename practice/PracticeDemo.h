#pragma once
// The demonstration rows of the activity manager: stored activities, a single item list and
// a diary group in the data root, and a claim diary in the sample claim (whose activity log
// the sample claim brings).

#include <QString>

void AddDemoActivityData(const QString &dataRoot, const QString &claimFolder);
// A stored management report "Sample - Claims" over all drawers, ready to recall and print.
void AddDemoManagementReport(const QString &dataRoot);
