#pragma once
// A canonical text of a rich document for comparisons: the page, header, footer and body
// with each paragraph's format, each run's text and format, tables with their cells, and
// pictures by checksum.
#include <QString>

namespace orv::richtext {
class RichDocument;
}
class QTextDocument;

QString DumpRichDocument(const orv::richtext::RichDocument &document);
QString DumpTextDocument(QTextDocument *document);
// The RTF file of the corpus folder.
QByteArray CorpusFile(const QString &name);
