/*
 * Builds a text-only tool button as a child of the owner widget, which deletes it, so callers must
 * not.
 */
#include "exchange/MailScreenParts.h"

#include <QToolButton>

QToolButton *MakeMailToolButton(QWidget *owner, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}
