#include "controls/DBShadow.h"

#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"

#include <QLabel>

#include <algorithm>

namespace orv::controls {

namespace {

// Number fields whose zero the edit shows as empty: not money, not autoincrement.
bool zeroShowsEmpty(db::FieldType type)
{
    return type == db::FieldType::Short || type == db::FieldType::Long || type == db::FieldType::Number;
}

} // namespace

void ShadowBinding::initShadow(dataui::FieldLink *link, QWidget *owner)
{
    m_link = link;
    // Grey (a disabled label) and deaf to the mouse, so that clicks reach the control.
    m_shadow = new QLabel(owner);
    m_shadow->setObjectName(QStringLiteral("ShadowText"));
    m_shadow->setEnabled(false);
    m_shadow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shadow->move(3, 1);
    m_shadow->raise();
}

dataui::DataSource *ShadowBinding::DataSource() const
{
    return m_link->dataSource();
}

void ShadowBinding::SetDataSource(dataui::DataSource *source)
{
    m_link->setDataSource(source);
    updateShadow();
}

QString ShadowBinding::DataField() const
{
    return m_link->fieldName();
}

void ShadowBinding::SetDataField(const QString &field)
{
    m_link->setFieldName(field);
    updateShadow();
}

void ShadowBinding::SetShadowText(const QString &text)
{
    m_shadowText = text;
    updateShadow();
}

void ShadowBinding::showShadow(bool show)
{
    if (show)
        m_shadow->setText(m_shadowText);
    m_shadow->setVisible(show);
}

TDBShadowEdit::TDBShadowEdit(QWidget *parent) : QLineEdit(parent)
{
    initShadow(dataui::linkLineEdit(this, nullptr, QString()), this);
    m_shadow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(this, &QLineEdit::textChanged, this, &TDBShadowEdit::updateShadow);
    updateShadow();
}

void TDBShadowEdit::updateShadow()
{
    const dataui::DataSource *source = m_link->dataSource();
    if (!source || !source->dataSet() || !source->dataSet()->active()) {
        showShadow(text().isEmpty());
        return;
    }
    const db::Field *field = m_link->field();
    if (!field)
        return;
    if (!zeroShowsEmpty(field->dataType())) {
        showShadow(text().isEmpty());
        return;
    }
    if (!text().isEmpty() && text() != QLatin1String("0")) {
        showShadow(false);
        return;
    }
    // A zero shows as an empty box with its hint.
    showShadow(true);
    if (!text().isEmpty())
        clear();
}

void TDBShadowEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // The hint lies within the box, whatever size its screen gives the box.
    const QPoint at = m_shadow->pos();
    m_shadow->resize(std::max(0, width() - at.x()), std::max(0, height() - at.y()));
}

void TDBShadowEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    update();
}

TDBShadowMemo::TDBShadowMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    initShadow(dataui::linkMemo(this, nullptr, QString()), this);
    connect(this, &QPlainTextEdit::textChanged, this, &TDBShadowMemo::updateShadow);
    updateShadow();
}

void TDBShadowMemo::updateShadow()
{
    const bool empty = toPlainText().isEmpty();
    showShadow(empty);
    // The memo's hint sizes itself to its text.
    if (empty)
        m_shadow->adjustSize();
}

} // namespace orv::controls
