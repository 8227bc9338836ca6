#pragma once
// Report merge fields: the text of each field of the report-field catalogue (RPTFIELD.DB)
// for one claim. A field comes from a column of the claim's row (kind 1), from a column of
// a table in the claim folder (kind 2), or from a routine chosen by its UniqueIndex that
// reads the claim's row, phone book, estimates, billing, diary and statement of loss
// (kinds 0, 3 and 5). Word-processor documents, the claim data export and the management
// reports all take their values from here.
//
// Every text goes through the program's money text (FormatMoneyText), date text
// (DateToText) and time text (TimeToText).

#include <QString>

#include <memory>

namespace orv::db {
class DataSet;
}

// The columns of a catalogue row that the values read.
struct TReportField {
    int UniqueIndex = 0;
    QString FieldCode;
    QString FieldName;
    int FieldKind = 0;
    QString Table;             // kind 2: a table file in the claim folder
    QString DatabaseField;     // kinds 1 and 2, and two billing fields: the source column
    QString DatabaseFieldType; // "CURRENCY" and "MEMO" (any case) select the formatting
    int Record = 0;            // kind 2 and billing fields: 0-based row in table order
};

// The current row of an open RPTFIELD.DB dataset.
TReportField ReadReportField(orv::db::DataSet *catalogue);

// The claim folder of the current row of a claims dataset (a CLAIMS.DB row): the data
// root, its ClaimDir and ClaimSubDir. Empty when the dataset is null or not open, and when
// the row names no folder (an empty dataset).
QString GetClaimDirOf(orv::db::DataSet *claims);

// The name of the claims row's primary (1), secondary (2) or other (3) insured or of its
// claimant (4), first name first or last name first; empty for any other party.
QString GetInsuredPartyName(orv::db::DataSet *claims, int party, bool lastFirst);

// The claim that a run of field values reads: the current row of a claims dataset and the
// tables of its folder. Each table is opened once and kept while the source lives, and the
// estimate figures are worked out once per estimate type, so a document of many fields or
// an export row costs one opening of each table. Keep a source for one resolution only
// (one document merge, one exported claim): it does not see later changes. When the
// claims dataset moves to another claim, the tables of the earlier claim are dropped.
class TReportFieldSource {
public:
    explicit TReportFieldSource(orv::db::DataSet *claims);
    ~TReportFieldSource();
    TReportFieldSource(const TReportFieldSource &) = delete;
    TReportFieldSource &operator=(const TReportFieldSource &) = delete;

    orv::db::DataSet *claims() const { return m_claims; }
    // True while the claims dataset is open (there is a claim row to read).
    bool hasClaim() const;
    // The claim folder of the current claims row (GetClaimDirOf).
    const QString &claimDir();

    struct Cache;
    Cache &cache();

private:
    orv::db::DataSet *m_claims;
    std::unique_ptr<Cache> m_cache;
};

// The text of `field` for the source's claim: by FieldKind 0, 3 and 5 the named field, 1
// the claims-row column, 2 the claim-folder table column; "error" for any other kind.
// Errors opening the phone book, the billing or diary table or a kind-2 table propagate.
QString GetReportFieldValue(const TReportField &field, TReportFieldSource &source);
// The same for the current rows of a catalogue dataset and a claims dataset.
QString GetReportFieldValue(orv::db::DataSet *catalogue, orv::db::DataSet *claims);
// The named field chosen by field.UniqueIndex; "error" for an index that has no routine.
QString GetNamedFieldValue(const TReportField &field, TReportFieldSource &source);

// True when `index` has a named-field routine.
bool IsNamedFieldIndex(int index);
