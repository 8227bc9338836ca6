#pragma once
// A data-aware edit and a data-aware memo that show a grey hint text inside themselves
// while they are empty. The shadow edit on a number field shows a zero as an empty box
// with its hint.

#include <QLineEdit>
#include <QPlainTextEdit>

class QLabel;

namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

namespace orv::controls {

// The field binding and the hint that both shadow controls have.
class ShadowBinding {
public:
    virtual ~ShadowBinding() = default;

    dataui::FieldLink *fieldLink() const { return m_link; }
    dataui::DataSource *DataSource() const;
    void SetDataSource(dataui::DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &field);

    QString ShadowText() const { return m_shadowText; }
    void SetShadowText(const QString &text);
    QLabel *ShadowLabel() const { return m_shadow; }

protected:
    // Makes the hint, a grey label at (3, 1) inside `owner`.
    void initShadow(dataui::FieldLink *link, QWidget *owner);
    // Shows or hides the hint for the control's present text.
    virtual void updateShadow() = 0;
    void showShadow(bool show);

    dataui::FieldLink *m_link = nullptr;
    QLabel *m_shadow = nullptr;
    QString m_shadowText;
};

class TDBShadowEdit : public QLineEdit, public ShadowBinding {
    Q_OBJECT
public:
    explicit TDBShadowEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateShadow() override;
};

class TDBShadowMemo : public QPlainTextEdit, public ShadowBinding {
    Q_OBJECT
public:
    explicit TDBShadowMemo(QWidget *parent = nullptr);

protected:
    void updateShadow() override;
};

} // namespace orv::controls
