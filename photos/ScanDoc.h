#pragma once
// Scanned documents: one row of a claim's SCNDOC.DB with a document image, a single
// picture or a multi-page TIFF paged through one page at a time; and their print item,
// every page of the chosen documents on its own page under the claim's policy number.

#include "photos/ImageRowForm.h"
#include "printing/ORVPrint.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class TImageArea;
class TPrintOrderLists;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}

// The small box that asks how many pages to scan: an edit that takes digits, signs and
// the decimal separator (other keys beep), OK and Cancel.
class TPageCountDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPageCountDialog(QWidget *owner = nullptr);
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
};

// The page count typed in the box; the conversion error when it is no whole number.
int ScanPageCount(const QString &text);
// Writes scanned pages as one TIFF to a new file in the private folder and returns its
// bytes; the file is deleted again.
QByteArray WriteScanFile(const std::vector<QImage> &pages, int dotsPerInch);

// "Image Type:" of a scanned document's type code; empty for codes without one.
QString ScanDocTypeLabel(const QString &typeCode);

class TScanDoc : public TImageRowForm {
    Q_OBJECT
public:
    static TScanDoc *CreateForDocument(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                                       const QString &databaseName);
    TScanDoc(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
             const QString &databaseName);
    QString typeCode() const { return m_typeCode; }
    int currentPage() const { return m_page; } // from 0
    int pageCount() const { return m_pageCount; }

    void OpenFileClick();
    void SaveFileClick();
    void ScanClick();
    void PickScannerClick();
    void FirstPageClick();
    void PriorPageClick();
    void NextPageClick();
    void LastPageClick();
    void RefreshInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPage(int page);
    void storeDocument(const QByteArray &bytes);

    QLineEdit *m_name = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QLabel *m_typeLabel = nullptr;
    QLabel *m_pageCaption = nullptr;
    QLabel *m_pageLabel = nullptr;
    TImageArea *m_area = nullptr;
    QString m_typeCode;
    int m_page = 0;
    int m_pageCount = 1;
};

class TForm_ScanDocPrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    explicit TForm_ScanDocPrint(QWidget *parent = nullptr);
    ~TForm_ScanDocPrint() override;
    void BeginPrint() override;
    void Print(orv::report::ReportCanvas &report) override;
    TPrintOrderLists *lists() const { return m_lists; }

private:
    void setMargins(orv::report::ReportCanvas &report);
    void printHeader(orv::report::ReportCanvas &report);
    void printFooter(orv::report::ReportCanvas &report, int &page);

    std::unique_ptr<orv::db::Table> m_table;
    TPrintOrderLists *m_lists;
};

// The rectangle a scanned page of `pixels` prints into, in inches from the page's corner.
QRectF ScanDocPrintRect(double leftMargin, const QSize &pixels);

// Registers the scanned-document form and print item type 17.
void RegisterScanDocuments();
