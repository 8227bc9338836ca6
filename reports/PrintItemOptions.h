#pragma once
// What the claim-wide print items of this folder share: their check-box options kept as
// print-options INI text (section "ORVPrint", one key per box named after the box, "TRUE"
// or "FALSE") in a BLOB field, passed through a temporary file, and the highlighted title
// bar over their options.

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;
namespace orv::db {
class Field;
}

// Writes every box into the field.
void SaveCheckBoxOptions(orv::db::Field &field, const QList<QCheckBox *> &boxes);
// Sets every box from the field: on only for exactly "TRUE"; a missing key is "FALSE".
void LoadCheckBoxOptions(orv::db::Field &field, const QList<QCheckBox *> &boxes);
// A title bar in the highlight colours at the top of `layout`.
QLabel *AddOptionsTitle(QWidget *item, QVBoxLayout *layout, const QString &text);
