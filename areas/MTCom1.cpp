/*
 * Edits one text field of a record through a memo tied to it by a data source and a field link.
 * The caller sets the record and field; while the user types, the memo is held to its maximum
 * length, and the text is written to the record when the dialog closes with mrOk. Closing runs
 * through done, which asks FormClose first and keeps the dialog open when a record operation
 * fails. A second memo in the same rectangle shows a message instead.
 */
#include "areas/MTCom1.h"

#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/spell/SpellDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TMTCom1 *MTCom1 = nullptr;

namespace {

constexpr int kMsgId = 999;

// Cuts the excess from the end of the text, even when the typing was in the middle. The
// setPlainText below fires textChanged and so calls this again, but that nested call finds the
// text within the limit and returns.
void capLength(QPlainTextEdit *edit)
{
    const QString text = edit->toPlainText();
    if (text.size() <= kCommentMaxLength)
        return;
    QTextCursor cursor = edit->textCursor();
    // Read before setPlainText, which sends the cursor back to the start. With 455 characters and
    // the cursor at the end, it lands at 450.
    const int position = std::min(cursor.position(), kCommentMaxLength);
    edit->setPlainText(text.left(kCommentMaxLength));
    cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
}

} // namespace

TMTCom1::TMTCom1(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("MTCom1"));
    setWindowTitle(QStringLiteral("Comments for Diagram"));
    ResizeScaled(this, 330, 247);
    DataSource1 = new orv::dataui::DataSource(this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PlaceScaled(DBMemo1, 8, 8, 314, 190);
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] { capLength(DBMemo1); });
    m_link = orv::dataui::linkMemo(DBMemo1, DataSource1, QStringLiteral("comment"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PlaceScaled(Memo1, 8, 8, 314, 190);
    Memo1->hide();
    Label1 = new QLabel(QStringLiteral("Please enter a detailed description of this item.  Details such as color, size, type "
                                       "of material, make, model and/or serial number are highly recommended."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->hide();
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->hide();
    BitBtn1 = new QPushButton(QStringLiteral("Done"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Accept Edit and Close Dialog"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Cancel Edit and Close Dialog"));
    Btn_SpellNotes = new QPushButton(QStringLiteral("Spell Check"), this);
    Btn_SpellNotes->setObjectName(QStringLiteral("Btn_SpellNotes"));
    // The area calculator it would open comes with the calculators; no caller shows it.
    SB_Calc = new QPushButton(QStringLiteral("Recompute area"), this);
    SB_Calc->setObjectName(QStringLiteral("SB_Calc"));
    SB_Calc->hide();
    PlaceScaled(BitBtn1, 40, 210, 80, 26);
    PlaceScaled(BitBtn2, 210, 210, 80, 26);
    PlaceScaled(Btn_SpellNotes, 125, 210, 80, 26);
    PlaceScaled(SB_Calc, 0, 210, 80, 26);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(Btn_SpellNotes, &QPushButton::clicked, this, &TMTCom1::Btn_SpellNotesClick);
}

TMTCom1::~TMTCom1()
{
    // Clears the global pointer only if it still names this dialog, so another dialog stored there
    // meanwhile is kept.
    if (MTCom1 == this)
        MTCom1 = nullptr;
}

void TMTCom1::SetDataSet(orv::db::DataSet *record)
{
    DataSource1->setDataSet(record);
}

void TMTCom1::SetEditField(const QString &fieldName)
{
    m_link->setFieldName(fieldName);
}

// There is no run-once flag here, so each show event repeats FormShow and takes the message text
// anew as the one Cancel restores.
void TMTCom1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TMTCom1::FormShow()
{
    DisableSystemClose(this);
    m_messageBefore = Memo1->toPlainText();
    // With the check box or the calculator button shown, the size and button places set before the
    // show are left alone.
    if (!CheckBox1->isVisibleTo(this) && !SB_Calc->isVisibleTo(this)) {
        ResizeScaled(this, 330, 247);
        const int w = width();
        const int top = DBMemo1->y() + DBMemo1->height() + ScaleY(5);
        // At scale 1 the width is 330 and the buttons are 80 wide: the three start at 32, 125 and
        // 217. Without Cancel, Spell Check starts at 70 and Done at 180.
        if (BitBtn2->isVisibleTo(this)) {
            Btn_SpellNotes->move(w / 4 - Btn_SpellNotes->width() / 2 - ScaleX(10), top);
            BitBtn1->move(w / 2 - BitBtn1->width() / 2, top);
            BitBtn2->move(w * 3 / 4 - BitBtn2->width() / 2 + ScaleX(10), top);
        } else {
            BitBtn1->move(w * 2 / 3 - BitBtn1->width() / 2, top);
            Btn_SpellNotes->move(w / 3 - Btn_SpellNotes->width() / 2, top);
        }
    }
    if (Memo1->isVisibleTo(this))
        Memo1->setFocus();
    else
        DBMemo1->setFocus();
}

// The safe operations return true on failure, so a true result here means keep the dialog open and
// is turned into false. The edit that follows a successful post or cancel leaves the record in
// edit mode for the caller.
bool TMTCom1::FormClose(int result)
{
    orv::db::DataSet *record = DataSource1->dataSet();
    if (result == orv::mrOk) {
        // The memo's text reaches the record only here, so it must come before the post.
        if (m_link->modified() && record && record->active())
            m_link->updateRecord();
        if (SafePost(record, kMsgId) || SafeEdit(record, kMsgId))
            return false;
        return true;
    }
    if (SafeCancel(record, kMsgId) || SafeEdit(record, kMsgId))
        return false;
    m_link->reset();
    Memo1->setPlainText(m_messageBefore);
    return true;
}

// Any result other than mrOk takes the cancel path, including the one Escape sends through
// QDialog::reject.
void TMTCom1::done(int result)
{
    if (FormClose(result))
        QDialog::done(result);
}

void TMTCom1::Btn_SpellNotesClick()
{
    SpellCheckMemo(this, Memo1->isVisibleTo(this) ? Memo1 : DBMemo1);
}

void SpellCheckMemo(QWidget *owner, QPlainTextEdit *box)
{
    orv::spell::SpellOptions options;
    options.mainDictionary = QStringLiteral("ENGLISH");
    const QString folder = GetAliasDir(QLatin1String(kDataRootAlias)) + QStringLiteral("/editor");
    options.userWordList = ResolvePath(folder, QStringLiteral("USERDCT.TXT"));
    options.suggestions = 10;
    options.confirmAdd = true;
    options.completeMessage = true;
    QString text = box->toPlainText();
    const QString before = text;
    orv::spell::SpellCheckText(owner, text, options);
    // Unchanged text is not set again, because setPlainText would reset the cursor and the undo
    // history.
    if (text != before)
        box->setPlainText(text);
}
