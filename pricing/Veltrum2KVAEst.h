#pragma once
// "Convert Veltrum Estimate to KVA Estimate": moves the open claim's building estimates
// priced on the two Veltrum databases, and its contents estimates, to this system's own
// databases and default GMTs without changing a price. Every Veltrum line item becomes a
// custom item of its area with its trade pair mapped to this system's trades; the
// estimate takes the new database and GMT and, from a zip basis, the location factors.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orv::db {
class Table;
}

class TFormVeltrum2KVAEst : public QDialog {
    Q_OBJECT
public:
    static TFormVeltrum2KVAEst *CreateForEstimate(QWidget *owner, orv::db::Table *estimates);
    TFormVeltrum2KVAEst(QWidget *owner, orv::db::Table *estimates);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QProgressBar *ConversionGauge;
    QPushButton *bbtnConvert;
    QPushButton *bbtnCancel;

public slots:
    void bbtnConvertClick();

private:
    void convertPass(const QString &source, const QString &target);
    void contentsPass();
    void showProgress(int converted, int remaining, int estimates);

    orv::db::Table *m_estimates;
    int m_shownPercent = -1;
};

// The GMTNames.ini section whose name, upper-cased, is `upperName`, as the section spells
// it, and its "GMT" key; both empty when there is no such section.
void FindTargetDatabase(const QString &upperName, QString &database, QString &gmt);
