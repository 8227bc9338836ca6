#pragma once
// Small pieces that the mail screens build their tool bars from.

#include <QString>

class QToolButton;
class QWidget;

// A text-only tool button named `name` with its caption and hint.
QToolButton *MakeMailToolButton(QWidget *owner, const char *name, const QString &caption, const QString &hint);
