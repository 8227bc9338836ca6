#pragma once
// A plain (not data-aware) edit box under the two captions.

#include "controls/VZAbsCtl.h"

class QLineEdit;

namespace orv::controls {

class TMagicCaptionedEdit : public TMagicAbstractControl {
    Q_OBJECT
public:
    explicit TMagicCaptionedEdit(QWidget *parent = nullptr);

    QLineEdit *EditBox() const { return m_editBox; }
    QString Text() const;
    void SetText(const QString &text);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    void SetEditFont(const QFont &font);

    void ArrangeControls() override;
    int EditBoxMinHeight() override;
    int EditFontSize() override;

signals:
    void OnChange();

protected:
    QLineEdit *m_editBox = nullptr;

private:
    bool m_readOnly = false;
    int m_helpContext = 0;
};

} // namespace orv::controls
