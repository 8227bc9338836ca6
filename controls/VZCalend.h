#pragma once
// Runs the calendar dialog on a caption, a help context and a date.

#include <QDate>
#include <QObject>

namespace orv::controls {

class TMagicCalendar : public QObject {
    Q_OBJECT
public:
    explicit TMagicCalendar(QObject *parent = nullptr) : QObject(parent) {}

    QString Caption = QStringLiteral("A simple caption");
    int HelpContext = 0;
    // Invalid for none: the dialog opens on today.
    QDate Date;
    int ModalResult() const { return m_modalResult; }

    // True when the dialog was closed with OK; Date then holds the picked date.
    bool Execute();

private:
    int m_modalResult = 0;
};

} // namespace orv::controls
