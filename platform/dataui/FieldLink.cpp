/*
 * Binds Qt widgets to dataset fields: FieldLink holds the state and the rules, and the link
 * functions supply a Control of lambdas that show, write and lock one kind of widget. Data comes
 * in through the source's signals to refresh and show. It goes out from the widget's change signal
 * through userChanged, which starts the edit and sets m_modified, to updateRecord, which writes
 * when the focus leaves or the source asks. Two flags keep these paths apart: m_showing marks
 * changes the link makes to the widget, and m_selfEdit marks dataset signals caused by its own
 * edit call.
 */
#include "platform/dataui/FieldLink.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace orv::dataui {

using db::Field;
using db::FieldType;

namespace {

// Input that changes a control; a control without a read-only mode ignores it while
// read-only. Keys that move the focus or reach the dialog still pass.
bool isChangingInput(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Every key but these five counts as changing, so Space, which toggles a check box, and
        // the arrow keys, which step a combo box, are held back too.
        return key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape && key != Qt::Key_Return
               && key != Qt::Key_Enter;
    }
    default:
        return false;
    }
}

// Makes the link of `widget`, whose signal `changed` (when given) tells of the user's
// changes. Without a read-only operation of its own the link uses the widget's read-only
// mode, or blocks input for a widget that has none.
template <class Widget, class Signal = std::nullptr_t>
FieldLink *makeLink(Widget *widget, DataSource *source, const QString &fieldName, FieldLink::Control ops,
                    Signal changed = nullptr)
{
    if (!ops.setReadOnly) {
        // Decided at compile time: line edits, memos and date and spin boxes have setReadOnly,
        // while a check box or a label has not and falls back to blocked input.
        if constexpr (requires { widget->setReadOnly(true); })
            ops.setReadOnly = [widget](FieldLink &, bool readOnly) { widget->setReadOnly(readOnly); };
        else
            ops.setReadOnly = [](FieldLink &link, bool readOnly) { link.setInputBlocked(readOnly); };
    }
    // The operations must be complete by now, because the constructor already shows the field
    // through them. The change signal is connected after that first show.
    auto *link = new FieldLink(widget, source, fieldName, std::move(ops));
    if constexpr (!std::is_same_v<Signal, std::nullptr_t>)
        QObject::connect(widget, changed, link, &FieldLink::userChanged);
    return link;
}

} // namespace

// ---------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget *control, DataSource *source, const QString &fieldName, Control ops)
    : QObject(control), m_control(control), m_source(source), m_fieldName(fieldName), m_ops(std::move(ops))
{
    // The focus events that trigger the write, and the input to be blocked, reach the link through
    // this filter before the widget handles them.
    control->installEventFilter(this);
    setDataSource(source);
}

FieldLink::~FieldLink() = default;

void FieldLink::setDataSource(DataSource *source)
{
    m_source = source;
    // The handlers stand in the order of DataSourceHandlers: changed, scrolled, recordChanged,
    // updateRecord. The first two both end in refresh, which drops typing that has not been
    // written.
    m_connection.connect(source, this,
                         {[this] { refresh(); }, [this] { refresh(); }, [this](Field *f) { onRecordChanged(f); },
                          [this] { updateRecord(); }});
    refresh();
}

void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    refresh();
}

Field *FieldLink::field() const
{
    // An active source has a dataset, so the line below uses dataSet() without a check.
    if (!m_source || !m_source->active() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly();
}

bool FieldLink::canModify() const
{
    // A field that is not null also proves that m_source is set, which the rest of this method and
    // userChanged rely on.
    Field *f = field();
    if (!f || m_readOnly || !m_source->canModify())
        return false;
    if (f->readOnly() || f->kind() != db::FieldKind::Data || f->dataType() == FieldType::Autoinc)
        return false;
    // With autoEdit off the control stays locked while browsing and opens once something else has
    // put the dataset into edit or insert.
    return m_source->editing() || m_source->autoEdit();
}

void FieldLink::applyReadOnly()
{
    // The link is a child of its widget, so while the widget is being destroyed m_control can be
    // null already with the link still there.
    if (m_control)
        m_ops.setReadOnly(*this, !canModify());
}

void FieldLink::show()
{
    if (!m_control)
        return;
    m_showing = true;
    // The guard lowers the flag even when the show operation throws; a flag left up would make
    // userChanged ignore all later typing.
    auto done = qScopeGuard([this] { m_showing = false; });
    m_ops.show(*this, field());
}

void FieldLink::refresh()
{
    // Comes before the early return below, since going into edit can change what canModify answers
    // even when the text must stay.
    applyReadOnly();
    // The change that this link itself caused by starting the edit must not overwrite
    // what the user has just typed.
    if (m_selfEdit)
        return;
    m_modified = false;
    show();
}

void FieldLink::reset()
{
    m_modified = false;
    show();
}

void FieldLink::onRecordChanged(Field *changed)
{
    // A data field ignores changes to other fields, so a half-typed value here survives when
    // another control writes its own field. A null argument means that the whole record changed.
    Field *f = field();
    // Calculated and lookup fields follow the fields they are made from.
    if (!changed || !f || changed == f || f->kind() != db::FieldKind::Data)
        refresh();
}

void FieldLink::userChanged()
{
    // Changes made by show are not the user's. Once m_modified is set the edit has been started,
    // so later keystrokes have nothing more to do here.
    if (m_showing || m_modified)
        return;
    // The widget can change although the field may not; showing the field again takes that change
    // back.
    if (!canModify()) {
        show();
        return;
    }
    if (!m_source->editing()) {
        // Going into edit makes the source signal a new state while edit is still running; the
        // flag keeps refresh from replacing the first typed character with the old field value. It
        // is lowered on both ways out, before any refresh, as refresh would otherwise return
        // early.
        m_selfEdit = true;
        bool editing = false;
        try {
            editing = m_source->edit();
        } catch (...) {
            m_selfEdit = false;
            refresh();
            throw;
        }
        m_selfEdit = false;
        // The edit was refused without an error, so the typed value is replaced by the field's.
        if (!editing) {
            refresh();
            return;
        }
    }
    m_modified = true;
}

void FieldLink::updateRecord()
{
    if (!m_modified)
        return;
    Field *f = field();
    // The edit ended or the source closed before the value was written, so there is nothing to
    // write into and the typing is dropped.
    if (!f || !m_source->editing()) {
        reset();
        return;
    }
    m_ops.write(*this, f); // throws when the field refuses the value; the typing stays
    m_modified = false;
    // The field may hold the value in another form than it was typed, so it is read back into the
    // widget.
    show();
}

bool FieldLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (m_ops.focusChanged)
            m_ops.focusChanged(*this, true);
        break;
    case QEvent::FocusOut: {
        // A drop-down list or another window taking the focus is not leaving the control.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        // The write comes first: if it throws, neither focusChanged nor exited is sent, and
        // m_modified stays set so that the next leave tries again.
        try {
            updateRecord();
        } catch (...) {
            // The user stays in the control to correct the value.
            m_control->setFocus();
            throw;
        }
        if (m_ops.focusChanged)
            m_ops.focusChanged(*this, false);
        emit exited();
        break;
    }
    default:
        // Returning true swallows the event before the widget sees it. Focus events have their own
        // cases above, so a blocked control still reports entering and leaving.
        if (m_inputBlocked && isChangingInput(event))
            return true;
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the Qt widgets

FieldLink *linkLineEdit(QLineEdit *edit, DataSource *source, const QString &fieldName)
{
    FieldLink::Control ops;
    ops.show = [edit](FieldLink &link, Field *field) {
        // The limit is set before the text because setText cuts to the limit in force: after a
        // 10-character field, a 40-character one would otherwise lose 30. 32767 is QLineEdit's own
        // default.
        edit->setMaxLength(field && field->dataType() == FieldType::Alpha && field->size() > 0 ? field->size() : 32767);
        QString text;
        if (field)
            text = edit->hasFocus() && link.canModify() ? field->asString() : field->displayText();
        // Setting an equal text would still move the caret and clear the undo history.
        if (edit->text() != text)
            edit->setText(text);
    };
    ops.write = [edit](FieldLink &, Field *field) { field->setAsString(edit->text()); };
    // Entering and leaving switch between the display text and the edited text.
    ops.focusChanged = [](FieldLink &link, bool) {
        if (!link.modified())
            link.show();
    };
    // textEdited is sent for typing but not for setText, unlike the textChanged signal of the
    // memos, where userChanged has to rely on the showing flag.
    return makeLink(edit, source, fieldName, std::move(ops), &QLineEdit::textEdited);
}

FieldLink *linkMemo(QPlainTextEdit *edit, DataSource *source, const QString &fieldName)
{
    FieldLink::Control ops;
    ops.show = [edit](FieldLink &, Field *field) {
        const QString text = field ? field->asString() : QString();
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    };
    ops.write = [edit](FieldLink &, Field *field) { field->setAsString(edit->toPlainText()); };
    return makeLink(edit, source, fieldName, std::move(ops), &QPlainTextEdit::textChanged);
}

FieldLink *linkRichMemo(QTextEdit *edit, DataSource *source, const QString &fieldName)
{
    FieldLink::Control ops;
    // The lambda keeps the last text it put in. Comparing with toHtml would not work, since Qt
    // writes its own full HTML even for a short plain text.
    ops.show = [edit, shown = QString()](FieldLink &, Field *field) mutable {
        const QString text = field ? field->asString() : QString();
        // Setting the same text again would only move the caret.
        if (text == shown && !edit->document()->isModified())
            return;
        shown = text;
        if (Qt::mightBeRichText(text))
            edit->setHtml(text);
        else
            edit->setPlainText(text);
        // From here on the modified mark stands for changes since this show, which the test above
        // uses to tell that the widget differs from the field.
        edit->document()->setModified(false);
    };
    ops.write = [edit](FieldLink &, Field *field) {
        // An empty document still gives HTML markup, so it is written as an empty string instead.
        field->setAsString(edit->document()->isEmpty() ? QString() : edit->toHtml());
    };
    return makeLink(edit, source, fieldName, std::move(ops), &QTextEdit::textChanged);
}

FieldLink *linkCheckBox(QCheckBox *box, DataSource *source, const QString &fieldName)
{
    FieldLink::Control ops;
    ops.show = [box](FieldLink &, Field *field) {
        if (field && field->isNull()) {
            // In three-state mode Qt steps the state by one, so a click on a blank box goes from
            // partly checked (1) to checked (2).
            box->setTristate(true);
            box->setCheckState(Qt::PartiallyChecked);
            return;
        }
        box->setTristate(false);
        box->setChecked(field && field->asBoolean());
    };
    ops.write = [box](FieldLink &, Field *field) {
        if (box->checkState() == Qt::PartiallyChecked)
            field->clear();
        else
            field->setAsBoolean(box->isChecked());
    };
    // Made without a signal, because the handler below needs the finished link and has to settle
    // the three-state mode before it calls userChanged.
    FieldLink *link = makeLink(box, source, fieldName, std::move(ops));
    QObject::connect(box, &QCheckBox::stateChanged, link, [box, link](int state) {
        if (link->showing())
            return;
        // Only a blank field shows the third state; the user's clicks give true or false.
        if (state != Qt::PartiallyChecked)
            box->setTristate(false);
        link->userChanged();
    });
    return link;
}

FieldLink *linkComboBox(QComboBox *combo, DataSource *source, const QString &fieldName)
{
    // The item that stands for a value: by its data when items have data, else by text.
    auto itemOf = [combo](const QVariant &value, const QString &text) {
        for (int i = 0; i < combo->count(); ++i) {
            const QVariant data = combo->itemData(i);
            // An item with data is matched by its data alone: one labelled "Open" with data 1
            // stands for the value 1, not for the text "Open" or a blank. The first match wins.
            if (data.isValid() ? (!value.isNull() && data == value)
                               : combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    FieldLink::Control ops;
    ops.show = [combo, itemOf](FieldLink &, Field *field) {
        const QString text = field ? field->asString() : QString();
        const int item = itemOf(field ? field->value() : QVariant(), text);
        combo->setCurrentIndex(item);
        // A value missing from the list gives index -1 and would leave the box empty; an editable
        // combo can still show its text.
        if (combo->isEditable())
            combo->setEditText(item >= 0 ? combo->itemText(item) : text);
    };
    ops.write = [combo](FieldLink &, Field *field) {
        int item = combo->currentIndex();
        if (combo->isEditable()) {
            // The typed text decides here, not the current index, which may still point at an
            // earlier choice. Case counts, so a typed "abc" is not exchanged for an item "ABC".
            item = combo->findText(combo->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (item < 0) {
                field->setAsString(combo->currentText());
                return;
            }
        }
        if (item < 0)
            field->clear();
        else if (const QVariant data = combo->itemData(item); data.isValid())
            field->setValue(data);
        else
            field->setAsString(combo->itemText(item));
    };
    ops.setReadOnly = [combo](FieldLink &link, bool readOnly) {
        // The event filter sits on the combo box and does not see the input of its inner line
        // edit, which therefore needs its own read-only mode.
        if (QLineEdit *edit = combo->lineEdit())
            edit->setReadOnly(readOnly);
        link.setInputBlocked(readOnly);
    };
    // activated is sent when the user picks an item, not when show sets the index. Typing is
    // followed if the combo is already editable at this point.
    FieldLink *link = makeLink(combo, source, fieldName, std::move(ops), &QComboBox::activated);
    if (QLineEdit *edit = combo->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, link, &FieldLink::userChanged);
    return link;
}

FieldLink *linkDateEdit(QDateTimeEdit *edit, DataSource *source, const QString &fieldName)
{
    // Qt shows this text in place of the minimum, but takes an empty string as no special text,
    // hence the single space.
    if (edit->specialValueText().isEmpty())
        edit->setSpecialValueText(QStringLiteral(" "));
    FieldLink::Control ops;
    ops.show = [edit](FieldLink &, Field *field) {
        if (!field || field->isNull())
            edit->setDateTime(edit->minimumDateTime());
        else if (field->dataType() == FieldType::Time)
            edit->setTime(field->asTime());
        else if (field->dataType() == FieldType::Timestamp)
            edit->setDateTime(field->asDateTime());
        else
            edit->setDate(field->asDate());
    };
    ops.write = [edit](FieldLink &, Field *field) {
        // The counterpart of show: whatever equals the edit's minimum is written as a blank, so
        // the minimum has to lie outside the values that the field really uses.
        if (edit->dateTime() == edit->minimumDateTime())
            field->clear();
        else if (field->dataType() == FieldType::Time)
            field->setAsTime(edit->time());
        else if (field->dataType() == FieldType::Timestamp)
            field->setAsDateTime(edit->dateTime());
        else
            field->setAsDate(edit->date());
    };
    return makeLink(edit, source, fieldName, std::move(ops), &QDateTimeEdit::dateTimeChanged);
}

FieldLink *linkSpinBox(QAbstractSpinBox *spin, DataSource *source, const QString &fieldName)
{
    auto *ints = qobject_cast<QSpinBox *>(spin);
    auto *decimals = qobject_cast<QDoubleSpinBox *>(spin);
    FieldLink::Control ops;
    ops.show = [spin, ints, decimals](FieldLink &, Field *field) {
        if (!field || field->isNull())
            spin->clear();
        else if (ints)
            ints->setValue(field->asInteger());
        else if (decimals)
            decimals->setValue(field->asFloat());
    };
    ops.write = [ints, decimals](FieldLink &, Field *field) {
        // cleanText leaves out prefix and suffix, so "5 kg" with the suffix " kg" gives "5". For a
        // spin box of neither type the text is empty, which means that decimals is set wherever
        // the last branch is reached.
        const QString text = ints ? ints->cleanText() : (decimals ? decimals->cleanText() : QString());
        if (text.trimmed().isEmpty())
            field->clear();
        else if (ints)
            field->setAsInteger(ints->value());
        else
            field->setAsFloat(decimals->value());
    };
    // On leaving, the spin box puts its last number back into an emptied text after the
    // link has written the blank; show the field again once it has done so.
    ops.focusChanged = [](FieldLink &link, bool focusIn) {
        // The filter runs ahead of the widget's own focus handling; a zero timer fires after it,
        // back in the event loop. With the link as context, the timer is dropped if the link dies
        // first.
        if (!focusIn)
            QTimer::singleShot(0, &link, [&link] {
                if (!link.modified())
                    link.show();
            });
    };
    FieldLink *link = makeLink(spin, source, fieldName, std::move(ops));
    // The spin box tells of new numbers; an emptied text only its editor tells.
    if (ints)
        QObject::connect(ints, &QSpinBox::valueChanged, link, &FieldLink::userChanged);
    if (decimals)
        QObject::connect(decimals, &QDoubleSpinBox::valueChanged, link, &FieldLink::userChanged);
    // The line edit is looked up as a child because QAbstractSpinBox keeps its accessor protected.
    // A keystroke may report through both signals; the second call finds m_modified set and
    // returns.
    if (auto *editor = spin->findChild<QLineEdit *>())
        QObject::connect(editor, &QLineEdit::textEdited, link, &FieldLink::userChanged);
    return link;
}

FieldLink *linkLabel(QLabel *label, DataSource *source, const QString &fieldName)
{
    FieldLink::Control ops;
    ops.show = [label](FieldLink &, Field *field) { label->setText(field ? field->displayText() : QString()); };
    // No change signal is connected, so nothing here marks the label as modified; the empty
    // function just fills the slot that updateRecord calls without a check.
    ops.write = [](FieldLink &, Field *) {};
    return makeLink(label, source, fieldName, std::move(ops));
}

} // namespace orv::dataui
