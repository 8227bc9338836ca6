#pragma once
// The standard claim header of word-processor reports: written into the page-header text
// of the document just before printing, never stored. With a company logo it is a row of
// two cells (the logo, then the claim's lines); without one, a boxed block of lines.

#include <QImage>
#include <QString>
#include <QStringList>

namespace orv::db {
class DataSet;
}
namespace orv::richtext {
class RichDocument;
}

// The values the header shows, of the current claim (FolderTable) and its phone book.
struct StandardHeaderData {
    QString insured, claimant, dateOfLoss, street, lossCityLine, lossCityText, policyNumber, claimNumberShown, ourFileNumber;
    QString company, companyAddress, companyCity; // by "Header-Choice-Address"
    QString carrier, carrierAddress, carrierCity;
    QString adjusterName, estimatorName;
    QString adjusterCompany, adjusterAddress, adjusterCityText, adjusterPhone1, adjusterPhone3, adjusterPhone5, adjusterEmail;
    QString today;
};
// Reads the current claim; `headerChoice` is "Header-Choice-Address".
StandardHeaderData ReadStandardHeaderData(int headerChoice);

// The lines of the layouts; `contractor` for the contractor edition's six lines.
QStringList StandardHeaderLines(const StandardHeaderData &data, bool contractor);
QStringList QuenleyHeaderLines(const StandardHeaderData &data);
QStringList TemplateHeaderLines(const StandardHeaderData &data);

// Writes the header into the document's page-header text when `row` (a report or template
// row) has "ORVANE Standard Header": the logo layout when `logo` is not null (the Quenley
// one for `quenley`), else the boxed block; `templateVariant` writes the template editor's
// boxed block. Returns whether a header was written.
bool InsertStandardHeader(orv::richtext::RichDocument &document, const StandardHeaderData &data, bool standardHeader,
                          const QImage &logo, bool quenley, bool contractor, bool templateVariant = false);
// The same from the current claim, the installation's logo, brand and edition.
bool InsertStandardReportHeader(orv::richtext::RichDocument &document, orv::db::DataSet *row, bool templateVariant = false);
