/*
 * Carries values between the preference store and a page's controls. Each bind call adds one
 * closure that loads a control and one that saves it; LoadPage and SavePage then run them in the
 * order of binding. The rest are a safe file writer and two restricted text inputs for the pages.
 */
#include "app/prefs/PrefPage.h"

#include "foundation/HelpTopics.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QSpinBox>

TPrefPage::TPrefPage(QWidget *owner, const QString &className, const QString &helpScreen) : QWidget(owner)
{
    setObjectName(className);
    if (!helpScreen.isEmpty())
        m_helpContext = GetHelpTopic(helpScreen);
}

void TPrefPage::LoadPage()
{
    // Lets change handlers in derived pages tell loading from the user's own edits.
    m_loading = true;
    for (const auto &load : m_loaders)
        load();
    m_loading = false;
}

void TPrefPage::SavePage()
{
    for (const auto &save : m_savers)
        save();
}

void TPrefPage::bindCheck(QCheckBox *box, const QString &key, bool def)
{
    // The closures run long after this call, so [=] copies the key and default; the control is
    // held as a bare pointer and must live until the save.
    m_loaders.push_back([=] { box->setChecked(ReadUserPrefBool(key, def)); });
    m_savers.push_back([=] { WriteUserPrefBool(key, box->isChecked()); });
}

void TPrefPage::bindExactCheck(QCheckBox *box, const QString &key, const QString &def)
{
    // Text such as "True" or "1" leaves the box unticked.
    m_loaders.push_back([=] { box->setChecked(ReadUserPrefString(key, def) == QLatin1String("TRUE")); });
    m_savers.push_back([=] { WriteUserPrefBool(key, box->isChecked()); });
}

void TPrefPage::bindIndex(QComboBox *list, const QString &key, int def)
{
    m_loaders.push_back([=] {
        const int i = ReadUserPrefInt(key, def);
        // With three items, 0 to 2 are selected and a stored 3 selects nothing. The items must
        // therefore be added before LoadPage.
        list->setCurrentIndex(i >= 0 && i < list->count() ? i : -1);
    });
    m_savers.push_back([=] {
        // Without a selection the stored value is kept.
        if (list->currentIndex() >= 0)
            WriteUserPrefString(key, QString::number(list->currentIndex()));
    });
}

void TPrefPage::bindText(QLineEdit *edit, const QString &key, const QString &def)
{
    m_loaders.push_back([=] { edit->setText(ReadUserPrefString(key, def)); });
    m_savers.push_back([=] { WriteUserPrefString(key, edit->text()); });
}

void TPrefPage::bindSpin(QSpinBox *spin, const QString &key, int def)
{
    // setValue clamps to the spin box's range, so a stored 150 with a maximum of 99 is saved back
    // as 99.
    m_loaders.push_back([=] { spin->setValue(ReadUserPrefInt(key, def)); });
    m_savers.push_back([=] { WriteUserPrefString(key, QString::number(spin->value())); });
}

void TPrefPage::bindRadio(QButtonGroup *group, const QString &key, int def)
{
    m_loaders.push_back([=] {
        QAbstractButton *button = group->button(ReadUserPrefInt(key, def));
        // A stored number without a button falls back to the default's button.
        if (!button)
            button = group->button(def);
        if (button)
            button->setChecked(true);
    });
    m_savers.push_back([=] {
        if (group->checkedId() != -1)
            WriteUserPrefString(key, QString::number(group->checkedId()));
    });
}

void WriteFileSafely(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    // The tests stop at the first failure, so commit replaces the old file only after a complete
    // write.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw orv::EFileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

TOneLineMemo::TOneLineMemo(QWidget *parent, int maxLength) : QPlainTextEdit(parent), m_max(maxLength)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = toPlainText();
        QString clean = text;
        clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        clean.truncate(m_max);
        // Fires textChanged once more, but the text is then clean and the handler stops. With a
        // limit of 5, "ab", a break and "cdef" become "abcde".
        if (clean != text)
            setPlainText(clean);
    });
}

void TOneLineMemo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QLineEdit *NumberEdit(QWidget *parent, const QString &key)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    auto *validator = new QDoubleValidator(edit);
    validator->setLocale(QLocale::c());
    // Standard notation refuses exponents such as "1e3".
    validator->setNotation(QDoubleValidator::StandardNotation);
    edit->setValidator(validator);
    return edit;
}
