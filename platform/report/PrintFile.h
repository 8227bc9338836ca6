#pragma once
// Saved print files (*.KVP, *.QVR): a page store written to a file, read back for preview,
// printing and export, and joined into one file for the print queue. The format is
// described in PrintFile.cpp, beside its reader.

#include "platform/core/Errors.h"
#include "platform/report/PageStore.h"

#include <QStringList>

namespace orv::report {

// A print file that cannot be used: not a print file, from a newer version, damaged or
// cut short.
class EPrintFileError : public EFileError {
public:
    using EFileError::EFileError;
};

QByteArray printFileData(const PageStore &store);
// `name` names the data in error messages.
PageStore readPrintFileData(const QByteArray &data, const QString &name);

// Throw EFileError when the file cannot be written or read, EPrintFileError when its
// contents are not a usable print file.
void savePrintFile(const PageStore &store, const QString &fileName);
PageStore loadPrintFile(const QString &fileName);

// Writes `output`: the pages of every input file in order, numbered 1, 2, 3, ... on.
void joinPrintFiles(const QStringList &inputs, const QString &output);

} // namespace orv::report
