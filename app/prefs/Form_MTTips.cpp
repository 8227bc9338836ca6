/*
 * Runs two windows over one tips table, each with a Table object of its own. The tip window opens
 * its table filtered when shown, steps past the tip remembered in the preferences and copies the
 * current record into plain widgets after each move; closing stores the position and the check
 * box, then closes the table. The editor opens the table unfiltered and links its widgets and grid
 * to it through a DataSource, so they follow the cursor. The Safe calls return a true value on
 * failure, and where that is tested the action stops or the window stays open.
 */
#include "app/prefs/Form_MTTips.h"

#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

// The table is handed over unopened; each window opens it in its showEvent, so building a window
// doesn't touch the data.
std::unique_ptr<orv::db::Table> tipsTable()
{
    return std::make_unique<orv::db::Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTTIPS.DB"));
}

// The object name matters beyond styling: FormShow finds the Done button again through it.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// ---------------------------------------------------------------- the tip window

TForm_MTTips::TForm_MTTips(QWidget *parent) : QDialog(parent), m_tips(tipsTable())
{
    setObjectName(QStringLiteral("Form_MTTips"));
    setWindowTitle(QStringLiteral("Tip of the day"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FixSizeScaled(this, 385, 282);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    setProperty("HelpContext", GetHelpTopic(QStringLiteral("Tips")));

    auto *outer = new QVBoxLayout(this);
    // The margin also leaves room for the frame that paintEvent draws up to 3 pixels outside the
    // panel.
    outer->setContentsMargins(8, 8, 8, 8);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(m_panel);
    auto *head = new QHBoxLayout;
    auto *picture = new QLabel(m_panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *heading = new QLabel(QStringLiteral("Tip of the Day!"), m_panel);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    heading->setFont(f);
    head->addWidget(picture);
    head->addWidget(heading, 1);
    layout->addLayout(head);
    m_tip = new QPlainTextEdit(m_panel);
    m_tip->setObjectName(QStringLiteral("Memo1"));
    m_tip->setReadOnly(true);
    layout->addWidget(m_tip, 1);
    m_source = new QLabel(m_panel);
    m_source->setObjectName(QStringLiteral("LabelSource"));
    m_source->setAlignment(Qt::AlignRight);
    layout->addWidget(m_source);
    outer->addWidget(m_panel, 1);

    auto *bottom = new QHBoxLayout;
    m_show = new QCheckBox(QStringLiteral("Show Tips on Start-up"), this);
    m_show->setObjectName(QStringLiteral("CheckBox1"));
    bottom->addWidget(m_show);
    bottom->addStretch();
    QPushButton *prev = button(this, "BtnPrev", QStringLiteral("< Prev Tip"));
    QPushButton *next = button(this, "BtnNext", QStringLiteral("Next Tip >"));
    QPushButton *done = button(this, "BtnDone", QStringLiteral("Done"));
    done->setDefault(true);
    bottom->addWidget(prev);
    bottom->addWidget(next);
    bottom->addWidget(done);
    outer->addLayout(bottom);
    connect(prev, &QPushButton::clicked, this, &TForm_MTTips::PrevTipClick);
    connect(next, &QPushButton::clicked, this, &TForm_MTTips::NextTipClick);
    connect(done, &QPushButton::clicked, this, &TForm_MTTips::DoneClick);
    done->setFocus();
}

// Defined here because the header only forward-declares Table, and the unique_ptr needs the
// complete type to delete it.
TForm_MTTips::~TForm_MTTips() = default;

// A window can get several show events; m_opened keeps a later one from moving on to another tip.
// It stays false after a failed open, so the next show tries again.
void TForm_MTTips::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_opened)
        FormShow();
}

void TForm_MTTips::FormShow()
{
    // The filter is set before opening, so that positioning, wrapping and the empty test below see
    // only the KVW tips.
    m_tips->setFilter(QStringLiteral("KVW = True"));
    m_tips->setFiltered(true);
    if (SafeOpen(m_tips.get(), kMsgId))
        return;
    // Must be set before ShowTip, which shows blanks while it is false.
    m_opened = true;
    m_tips->first();
    const int last = ReadUserPrefInt(QStringLiteral("Tips-Num"), 0);
    if (!m_tips->locate(QStringLiteral("Order"), {last}))
        m_tips->first();
    // Moves on from the tip shown last and wraps at the end: with Orders 1, 2, 3, a stored 2 shows
    // 3, and a stored 3 runs into eof and shows 1.
    m_tips->next();
    if (m_tips->eof())
        m_tips->first();
    ShowTip();
    m_show->setChecked(ReadUserPrefBool(QStringLiteral("Tips-Show"), true));
    raise();
    activateWindow();
    // Looked up by the object name given in the constructor, so the two names must stay the same.
    findChild<QPushButton *>(QStringLiteral("BtnDone"))->setFocus();
}

// Copies the current record into the widgets. They aren't linked to the table, so each move of the
// cursor has to be followed by this call. A closed or empty table clears both texts.
void TForm_MTTips::ShowTip()
{
    const bool any = m_opened && !m_tips->isEmpty();
    m_tip->setPlainText(any ? m_tips->fieldByName(QStringLiteral("Tip"))->asString() : QString());
    m_source->setText(any ? m_tips->fieldByName(QStringLiteral("Source"))->asString() : QString());
}

// Reads the table's cursor, not a widget, so it has to be called while the table is still open.
int TForm_MTTips::ShownOrder() const
{
    if (!m_opened || m_tips->isEmpty())
        return 0;
    return m_tips->fieldByName(QStringLiteral("Order"))->asInteger();
}

void TForm_MTTips::PrevTipClick()
{
    if (!m_opened)
        return;
    m_tips->prior();
    // bof is set when prior() finds no earlier record; going to the last one makes the tips a
    // ring.
    if (m_tips->bof())
        m_tips->last();
    ShowTip();
}

void TForm_MTTips::NextTipClick()
{
    if (!m_opened)
        return;
    m_tips->next();
    if (m_tips->eof())
        m_tips->first();
    ShowTip();
}

void TForm_MTTips::DoneClick()
{
    close();
}

// Saves before closing the table, because ShownOrder reads from it. If the open failed nothing is
// written: the check box was then never loaded, and storing its unticked state would turn the tips
// off.
void TForm_MTTips::closeEvent(QCloseEvent *event)
{
    if (m_opened) {
        // With no tips the stored number is left alone instead of being replaced by 0.
        if (!m_tips->isEmpty())
            WriteUserPrefString(QStringLiteral("Tips-Num"), QString::number(ShownOrder()));
        WriteUserPrefBool(QStringLiteral("Tips-Show"), m_show->isChecked());
        if (SafeClose(m_tips.get(), kMsgId)) {
            // The window stays open with m_opened still true, so the user can try to close it
            // again.
            event->ignore();
            return;
        }
        // Lets the next show reopen the table and move on to the following tip.
        m_opened = false;
    }
    QDialog::closeEvent(event);
}

void TForm_MTTips::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    const QRect r = m_panel->geometry();
    // Three nested one-pixel outlines make a 3-pixel frame. The right and bottom grow by i - 1
    // because drawRect already draws one pixel beyond a QRect's right and bottom: for a panel
    // spanning x 8 to 107, i = 1 draws its sides at 7 and 108, i = 3 at 5 and 110.
    for (int i = 1; i <= 3; ++i)
        painter.drawRect(r.adjusted(-i, -i, i - 1, i - 1));
}

// ---------------------------------------------------------------- the tip editor

TForm_MTTipsE::TForm_MTTipsE(QWidget *parent) : QDialog(parent), m_tips(tipsTable())
{
    setObjectName(QStringLiteral("Form_MTTipsE"));
    setWindowTitle(QStringLiteral("Form_MTTipsE"));
    // The edits, check boxes and grid share this source, so a move made by a navigator button
    // shows in all of them.
    m_source = new orv::dataui::DataSource(m_tips.get(), this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    auto *order = new QLineEdit(this);
    order->setObjectName(QStringLiteral("DBEditOrder"));
    auto *tip = new QPlainTextEdit(this);
    tip->setObjectName(QStringLiteral("DBMemoTip"));
    auto *source = new QLineEdit(this);
    source->setObjectName(QStringLiteral("DBEditSource"));
    form->addRow(QStringLiteral("Order:"), order);
    form->addRow(QStringLiteral("Tip:"), tip);
    form->addRow(QStringLiteral("Source :"), source);
    top->addLayout(form, 1);
    auto *include = new QGroupBox(QStringLiteral("Include In:"), this);
    auto *includeLayout = new QVBoxLayout(include);
    // Each string is at once the column name, the caption and the end of the object name. KVW is
    // the column that the tip window filters on, so its box decides whether a tip appears there.
    for (const char *field : {"Veltrum", "KVW", "RUZ"}) {
        auto *box = new QCheckBox(QLatin1String(field), include);
        box->setObjectName(QStringLiteral("DBCheck") + QLatin1String(field));
        includeLayout->addWidget(box);
        orv::dataui::linkCheckBox(box, m_source, QLatin1String(field));
    }
    top->addWidget(include);
    layout->addLayout(top);
    orv::dataui::linkLineEdit(order, m_source, QStringLiteral("Order"));
    orv::dataui::linkMemo(tip, m_source, QStringLiteral("Tip"));
    orv::dataui::linkLineEdit(source, m_source, QStringLiteral("Source"));

    auto *buttons = new QHBoxLayout;
    QPushButton *first = button(this, "NavFirst", QStringLiteral("|<"));
    QPushButton *prior = button(this, "NavPrior", QStringLiteral("<"));
    QPushButton *next = button(this, "NavNext", QStringLiteral(">"));
    QPushButton *last = button(this, "NavLast", QStringLiteral(">|"));
    QPushButton *newTip = button(this, "BtnNewTip", QStringLiteral("New Tip"));
    QPushButton *deleteTip = button(this, "BtnDeleteTip", QStringLiteral("Delete Current Tip"));
    for (QPushButton *b : {first, prior, next, last, newTip, deleteTip})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    auto *grid = new orv::dataui::DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(m_source);
    layout->addWidget(grid, 1);
    ResizeScaled(this, 640, 480);

    connect(first, &QPushButton::clicked, this, [this] { m_tips->first(); });
    connect(prior, &QPushButton::clicked, this, [this] { m_tips->prior(); });
    connect(next, &QPushButton::clicked, this, [this] { m_tips->next(); });
    connect(last, &QPushButton::clicked, this, [this] { m_tips->last(); });
    connect(newTip, &QPushButton::clicked, this, &TForm_MTTipsE::NewTipClick);
    connect(deleteTip, &QPushButton::clicked, this, &TForm_MTTipsE::DeleteTipClick);
}

TForm_MTTipsE::~TForm_MTTipsE() = default;

// Opens without a filter, so tips for every program can be edited. If opening fails the table
// stays inactive, which New Tip, Delete Current Tip and closeEvent each check.
void TForm_MTTipsE::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_tips->active())
        SafeOpen(m_tips.get(), kMsgId);
}

void TForm_MTTipsE::NewTipClick()
{
    if (!m_tips->active())
        return;
    // Stores a pending edit before the cursor leaves its record; if that fails, no tip is added.
    if (SafePost(m_tips.get(), kMsgId))
        return;
    m_tips->last();
    // Numbers the new tip one past the last record: after Order 12 comes 13, and an empty table
    // starts at 1. It must be worked out before the append, which makes the new blank record
    // current.
    const int order = m_tips->isEmpty() ? 1 : m_tips->fieldByName(QStringLiteral("Order"))->asInteger() + 1;
    if (SafeAppend(m_tips.get(), kMsgId))
        return;
    m_tips->fieldByName(QStringLiteral("Order"))->setAsInteger(order);
    if (SafePost(m_tips.get(), kMsgId))
        return;
    m_tips->last();
}

void TForm_MTTipsE::DeleteTipClick()
{
    if (!m_tips->active() || m_tips->isEmpty())
        return;
    // Any answer but Yes leaves the tip in place.
    if (orv::Messages().messageDlg(QStringLiteral("Delete Selected Tip?"), orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) ==
        orv::mrYes)
        SafeDelete(m_tips.get(), kMsgId);
}

void TForm_MTTipsE::closeEvent(QCloseEvent *event)
{
    // The order matters: the pending edit is posted first, and the table is closed only if that
    // worked. Either failure keeps the window open so that the edit can be corrected; an inactive
    // table skips both.
    if (m_tips->active() && (SafePost(m_tips.get(), kMsgId) || SafeClose(m_tips.get(), kMsgId))) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
