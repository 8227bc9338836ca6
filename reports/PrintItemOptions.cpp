/*
 * Keeps the state of a set of check boxes in a database field by way of a temporary INI file:
 * saving writes the file and copies its bytes into the field, loading goes the other way. The
 * object name of a box is its key, so renaming a box loses its stored state.
 */
#include "reports/PrintItemOptions.h"

#include "foundation/ClaimFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/db/Field.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("ORVPrint");

QString tempOptionsFile()
{
    const QString file = MakeTempFileName();
    if (file.isEmpty())
        throw orv::EFileError(QStringLiteral("No temporary file could be made for the print options."));
    return file;
}

// Removes the temporary file however the work ends.
struct RemoveFile {
    QString name;
    ~RemoveFile() { QFile::remove(name); }
};

} // namespace

void SaveCheckBoxOptions(orv::db::Field &field, const QList<QCheckBox *> &boxes)
{
    // Declared first so that it is destroyed last, after the file objects below have closed the
    // file.
    const RemoveFile file{tempOptionsFile()};
    {
        // The inner scope ends the INI object before the file is read back.
        orv::IniFile ini(file.name);
        for (const QCheckBox *box : boxes)
            ini.writeString(kSection, box->objectName(),
                            box->isChecked() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    QFile in(file.name);
    if (in.open(QIODevice::ReadOnly))
        field.setAsBytes(in.readAll());
}

void LoadCheckBoxOptions(orv::db::Field &field, const QList<QCheckBox *> &boxes)
{
    const RemoveFile file{tempOptionsFile()};
    {
        // Leaving this scope closes the file, which flushes the bytes before the INI object reads
        // them.
        QFile out(file.name);
        const QByteArray bytes = field.asBytes();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            throw orv::EFileError(QStringLiteral("The print options could not be written to a temporary file."));
    }
    const orv::IniFile ini(file.name);
    for (QCheckBox *box : boxes)
        box->setChecked(ini.readString(kSection, box->objectName(), QStringLiteral("FALSE")) == QLatin1String("TRUE"));
}

QLabel *AddOptionsTitle(QWidget *item, QVBoxLayout *layout, const QString &text)
{
    auto *title = new QLabel(text, item);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Highlight);
    title->setForegroundRole(QPalette::HighlightedText);
    layout->addWidget(title);
    return title;
}
