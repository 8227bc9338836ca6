#pragma once
// Field links: they bind a plain Qt widget to one field of a data source's dataset. A
// linked control shows the field of the current record and follows scrolling, state and
// field changes; when the user changes it, it puts the dataset into edit (when the source
// allows it); it writes the field when the focus leaves it and whenever the dataset asks
// the controls for their values (before a post); it is read-only when the dataset, the
// field or the link is.
//
// A link is a child of its widget and dies with it. A form that wants to act when the
// user leaves a control (its exit handler) connects to the link's exited signal, which
// comes after the field has been written. The link functions below make the links of
// the Qt widgets; a control of our own makes its link from a FieldLink::Control.

#include "platform/dataui/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace orv::dataui {

class FieldLink : public QObject {
    Q_OBJECT
public:
    // What the link does with its widget.
    struct Control {
        // Shows the field in the widget; a null field shows the widget blank.
        std::function<void(FieldLink &link, db::Field *field)> show;
        // Writes the widget's value into the field (the dataset is in edit or insert).
        std::function<void(FieldLink &link, db::Field *field)> write;
        std::function<void(FieldLink &link, bool readOnly)> setReadOnly;
        // Optional: the focus entered or left the widget (after a leave wrote the field).
        std::function<void(FieldLink &link, bool focusIn)> focusChanged = {};
    };

    // The widget's change signals are to call userChanged.
    FieldLink(QWidget *control, DataSource *source, const QString &fieldName, Control ops);
    ~FieldLink() override;

    QWidget *control() const { return m_control; }
    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The field as the dataset has it now (fields are looked up by name, so a dataset
    // reopened with another layout is followed); null when the source is not active.
    db::Field *field() const;

    // The link's own read-only setting, on top of the dataset's and the field's.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Whether the user may change the control now.
    bool canModify() const;
    // The user changed the control and it has not been written yet.
    bool modified() const { return m_modified; }

    // Writes what the user typed into the field; throws (EConvertError and the like) when
    // the field refuses it, keeping the typed value.
    void updateRecord();
    // Shows the field again, dropping what the user typed.
    void reset();

    // For the widget's side: the user changed the control. Puts the dataset into edit
    // when it may; shows the field again when it may not.
    void userChanged();
    // True while the field is being shown: the widget's change signals are not the user's.
    bool showing() const { return m_showing; }
    // Shows the field now, keeping the modified flag.
    void show();
    // Widgets without a read-only mode of their own ignore mouse and key input instead.
    void setInputBlocked(bool blocked) { m_inputBlocked = blocked; }

signals:
    // The focus left the control after its value was written to the field.
    void exited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void onRecordChanged(db::Field *field);
    void applyReadOnly();

    QPointer<QWidget> m_control;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    Control m_ops;
    DataSourceConnection m_connection;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_showing = false;
    bool m_selfEdit = false; // this link is putting the dataset into edit
    bool m_inputBlocked = false;
};

// A one-line edit. Unfocused it shows the field's display text (its display format);
// focused and writable, the plain text that is edited.
FieldLink *linkLineEdit(QLineEdit *edit, DataSource *source, const QString &fieldName);
// A plain-text memo.
FieldLink *linkMemo(QPlainTextEdit *edit, DataSource *source, const QString &fieldName);
// A rich-text memo: the field holds the text as HTML; a field holding plain text is shown
// as plain text.
FieldLink *linkRichMemo(QTextEdit *edit, DataSource *source, const QString &fieldName);
// A check box: checked for true, unchecked for false, and the third (partly checked)
// state for a blank field. The user's clicks give only true and false.
FieldLink *linkCheckBox(QCheckBox *box, DataSource *source, const QString &fieldName);
// A combo box with a fixed list. An item with data (Qt::UserRole) stands for that value,
// otherwise for its text. An editable combo writes its text (or the data of the item with
// that text); a list-only combo writes the chosen item, and a blank for no item.
FieldLink *linkComboBox(QComboBox *combo, DataSource *source, const QString &fieldName);
// A date, time or date-and-time edit. The edit's minimum stands for a blank field and is
// shown with the edit's special value text (a blank unless the form set another).
FieldLink *linkDateEdit(QDateTimeEdit *edit, DataSource *source, const QString &fieldName);
// An integer (QSpinBox) or decimal (QDoubleSpinBox) spin box; an empty text is a blank.
FieldLink *linkSpinBox(QAbstractSpinBox *spin, DataSource *source, const QString &fieldName);
// A label showing the field's display text; never written.
FieldLink *linkLabel(QLabel *label, DataSource *source, const QString &fieldName);

} // namespace orv::dataui
