/*
 * Lets the user choose one date, handed in and out through Date. When the window is activated the
 * date is loaded into the month grid, whose selection then serves as the working value. The arrows
 * and the year box change that selection, and showMonth brings the page, the month's name and the
 * year box into line with it. Date is written only on acceptance, so cancelling leaves the
 * caller's value as it was.
 */
#include "controls/Calendun.h"

#include "foundation/HelpTopics.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::controls {

TCalendarDlg::TCalendarDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Calendar"));
    QFont bold = font();
    bold.setPointSize(8);
    bold.setBold(true);
    setFont(bold);
    m_monthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                    QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                    QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                    QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("SpinEdit1"));
    // Raises the value from 0 to 1900 before valueChanged is connected, so the handler below does
    // not run during construction.
    m_year->setRange(1900, 2100);
    auto *spin = new QWidget(this);
    spin->setObjectName(QStringLiteral("SpinButton1"));
    auto *down = new QToolButton(spin);
    down->setArrowType(Qt::LeftArrow);
    down->setObjectName(QStringLiteral("SpinButton1Down"));
    auto *up = new QToolButton(spin);
    up->setArrowType(Qt::RightArrow);
    up->setObjectName(QStringLiteral("SpinButton1Up"));
    auto *spinLayout = new QHBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->addWidget(down);
    spinLayout->addWidget(up);
    m_monthName = new QLineEdit(this);
    m_monthName->setObjectName(QStringLiteral("Edit1"));
    m_monthName->setReadOnly(true);
    m_monthName->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_monthName);
    top->addWidget(spin);
    top->addWidget(m_year);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);

    connect(down, &QToolButton::clicked, this, &TCalendarDlg::SpinButton1DownClick);
    connect(up, &QToolButton::clicked, this, &TCalendarDlg::SpinButton1UpClick);
    connect(m_year, &QSpinBox::valueChanged, this, [this](int year) {
        const QDate d = m_calendar->selectedDate();
        // The day is cut to the length of the month in the new year: from 29 February 2024 to 2023
        // it becomes 28, where 29 would make an invalid date.
        const QDate moved(year, d.month(), std::min(d.day(), QDate(year, d.month(), 1).daysInMonth()));
        if (moved != d)
            m_calendar->setSelectedDate(moved);
        // Sets the year box to the value it already has, which emits no signal, so the handler
        // does not call itself again.
        showMonth();
    });
    const auto pick = [this] {
        Date = m_calendar->selectedDate();
        accept();
    };
    connect(ok, &QPushButton::clicked, this, pick);
    // Double-clicking a day or pressing Enter on it accepts like OK; a single click only selects.
    connect(m_calendar, &QCalendarWidget::activated, this, pick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext); });
    ok->setFocus();
}

void TCalendarDlg::showMonth()
{
    const QDate d = m_calendar->selectedDate();
    m_calendar->setCurrentPage(d.year(), d.month());
    // Months count from 1 and the list from 0, so March, month 3, is entry 2.
    m_monthName->setText(m_monthNames.value(d.month() - 1));
    m_year->setValue(d.year());
}

// Date must be set before the window becomes active, since it is read here.
void TCalendarDlg::FormActivate()
{
    m_calendar->setSelectedDate(Date.isValid() ? Date : QDate::currentDate());
    showMonth();
}

void TCalendarDlg::SpinButton1DownClick()
{
    // addMonths shortens the day where needed: 31 March 2023 gives 28 February, and a further step
    // gives 28 January, as the 31 is not remembered.
    m_calendar->setSelectedDate(m_calendar->selectedDate().addMonths(-1));
    showMonth();
}

void TCalendarDlg::SpinButton1UpClick()
{
    // From December this moves into January of the next year, and showMonth then carries the new
    // year to the year box.
    m_calendar->setSelectedDate(m_calendar->selectedDate().addMonths(1));
    showMonth();
}

bool TCalendarDlg::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

} // namespace orv::controls
