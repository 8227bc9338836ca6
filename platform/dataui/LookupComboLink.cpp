#include "platform/dataui/LookupComboLink.h"

#include "platform/dataui/DataGridModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace orv::dataui {

using db::Field;

LookupComboLink::LookupComboLink(QComboBox *combo, DataSource *source, const QString &fieldName)
    : QObject(combo), m_combo(combo), m_listSource(new DataSource(this)), m_model(new DataGridModel(this))
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The search is the link's own (through the dataset); the combo's completer would
    // read every row of the list.
    combo->setCompleter(nullptr);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_model->setDataSource(m_listSource);
    m_model->setReadOnly(true);
    auto *view = new QTableView(combo);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->horizontalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setShowGrid(false);
    view->setMinimumWidth(240);
    // Giving the combo its model makes it choose the first row; that is not the user's
    // choice, and the link shows the field instead.
    combo->blockSignals(true);
    combo->setModel(m_model);
    combo->setView(view);
    combo->setModelColumn(0);
    combo->blockSignals(false);
    FieldLink::Control ops;
    ops.show = [this](FieldLink &, Field *field) { showField(field); };
    ops.write = [this](FieldLink &, Field *field) { writeField(field); };
    ops.setReadOnly = [this](FieldLink &link, bool readOnly) {
        m_combo->lineEdit()->setReadOnly(readOnly);
        link.setInputBlocked(readOnly);
    };
    m_link = new FieldLink(combo, source, fieldName, std::move(ops));
    m_link->setParent(this); // it calls this object back, so it goes with it
    connect(combo, &QComboBox::activated, this, &LookupComboLink::choose);
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, &LookupComboLink::onTyped);
}

db::DataSet *LookupComboLink::lookupDataSet() const
{
    return m_listSource->dataSet();
}

void LookupComboLink::setLookup(db::DataSet *lookupDataSet, const QString &keyField, const QString &displayFields)
{
    m_keyField = keyField;
    const QStringList names = db::splitFieldNames(displayFields);
    m_searchField = names.value(0, keyField);
    QList<GridColumn> columns;
    for (const QString &n : names) {
        GridColumn c;
        c.fieldName = n;
        columns << c;
    }
    m_combo->blockSignals(true);
    m_model->setColumns(columns);
    m_listSource->setDataSet(lookupDataSet);
    m_combo->setCurrentIndex(-1);
    m_combo->blockSignals(false);
    m_link->reset();
}

void LookupComboLink::showText(const QString &text)
{
    // The combo's current item stays unset, so that changes of the list never replace
    // the text shown.
    m_combo->blockSignals(true);
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(text);
    m_combo->blockSignals(false);
}

void LookupComboLink::showField(Field *field)
{
    m_chosen = false;
    m_lastTyped.clear();
    db::DataSet *list = lookupDataSet();
    QString text;
    if (field && !field->isNull() && list && list->active() && !m_keyField.isEmpty())
        text = list->lookup(m_keyField, {field->value()}, m_searchField).toString();
    showText(text);
}

bool LookupComboLink::find(const QString &text, bool partial)
{
    db::DataSet *list = lookupDataSet();
    m_chosen = false;
    if (text.isEmpty() || !list || !list->active())
        return false;
    db::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = partial;
    if (!list->locate(m_searchField, {text}, options))
        return false;
    m_choice = list->fieldByName(m_keyField)->value();
    m_chosen = true;
    return true;
}

bool LookupComboLink::search(const QString &text)
{
    if (!find(text, true))
        return false;
    db::DataSet *list = lookupDataSet();
    // Complete the typed text from the row found, the completion selected so that typing
    // on replaces it.
    const QString found = list->fieldByName(m_searchField)->asString();
    QLineEdit *edit = m_combo->lineEdit();
    edit->setText(text + found.mid(text.size()));
    edit->setSelection(int(text.size()), int(found.size() - text.size()));
    return true;
}

void LookupComboLink::onTyped(const QString &text)
{
    m_link->userChanged();
    if (!m_link->modified())
        return;
    // Deleting characters searches no further, so that the completion does not come back.
    const bool longer = text.size() > m_lastTyped.size();
    m_lastTyped = text;
    if (longer)
        search(text);
    else
        find(text, false);
}

void LookupComboLink::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QVariant key = m_model->value(row, m_keyField);
    const QString text = m_model->value(row, m_searchField).toString();
    // The combo also "activates" the row whose text its edit box shows whenever that box
    // loses the focus; choosing the row the field already holds changes nothing.
    Field *f = m_link->field();
    if (!m_link->modified() && f && f->convert(key) == f->value() && f->value().isNull() == key.isNull()) {
        showText(text);
        return;
    }
    m_link->userChanged();
    if (!m_link->modified())
        return;
    m_choice = key;
    m_chosen = true;
    m_lastTyped = text;
    showText(text);
}

void LookupComboLink::writeField(Field *field)
{
    if (m_combo->currentText().trimmed().isEmpty())
        field->clear();
    else if (m_chosen)
        field->setValue(m_choice);
}

} // namespace orv::dataui
