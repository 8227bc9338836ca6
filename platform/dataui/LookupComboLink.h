#pragma once
// A lookup combo: the field holds a key of another dataset (the lookup dataset); the combo
// shows that row's first display field and drops down the lookup rows with several
// columns. Typing searches incrementally (the first row whose first display field begins
// with the typed text, ignoring case, completing the text); the key of the chosen row is
// what is written to the field. An emptied text writes a blank; a text that matches no row
// writes nothing and shows the field again. Like every field link it is a child of its
// combo.

#include "platform/dataui/FieldLink.h"

namespace orv::dataui {

class DataGridModel;

class LookupComboLink : public QObject {
    Q_OBJECT
public:
    LookupComboLink(QComboBox *combo, DataSource *source, const QString &fieldName);

    // The list: the rows of `lookupDataSet` in its order. `keyField` is the value written to
    // the field; `displayFields` (';'-separated) are the list's columns, the first of which
    // is searched and shown in the edit box.
    void setLookup(db::DataSet *lookupDataSet, const QString &keyField, const QString &displayFields);
    db::DataSet *lookupDataSet() const;
    DataGridModel *listModel() const { return m_model; }
    // The link to the field (read-only setting, exited signal, ...).
    FieldLink *fieldLink() const { return m_link; }

    // Searches as typing does (moving the lookup dataset to the row found) and shows the
    // text completed from the row found; false when no row begins with `text`.
    bool search(const QString &text);
    // Chooses the list's row `row`, as a pick from the drop-down does.
    void choose(int row);

private:
    void showField(db::Field *field);
    void writeField(db::Field *field);
    void onTyped(const QString &text);
    void showText(const QString &text);
    // Chooses the first lookup row whose search field is `text` (or begins with it).
    bool find(const QString &text, bool partial);

    QComboBox *m_combo;
    DataSource *m_listSource;
    DataGridModel *m_model;
    FieldLink *m_link = nullptr;
    QString m_keyField;
    QString m_searchField;
    QVariant m_choice; // the key of the chosen row
    bool m_chosen = false;
    QString m_lastTyped;
};

} // namespace orv::dataui
