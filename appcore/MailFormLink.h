#pragma once
// What the e-mail form gives the screens it opens: the claim archive dialog reads its list
// of claims to send and shows progress on its gauge, status line and caption; the print
// queue saves attached print files into its working folder and adds their names to its
// list of attached print files. The e-mail form implements this.

#include <QList>
#include <QString>

struct TMailClaimEntry {
    QString ClaimNumber;
    QString ClaimDir;
    QString ClaimSubDir;
    int ClaimID = 0;
};

class TMailFormLink {
public:
    virtual ~TMailFormLink() = default;

    // ---- claim archives ----
    virtual QList<TMailClaimEntry> ClaimsToSend() const = 0;
    virtual void SetGauge(int percent) = 0;
    virtual void SetStatus(const QString &text) = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &caption) = 0;

    // ---- print files ----
    virtual QString WorkingFolder() const = 0;
    virtual void AddAttachedPrintFile(const QString &name) = 0;
};
