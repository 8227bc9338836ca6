#pragma once
// The XML exchange dialog "Import/Export XML Data": in import mode it reads an assignment
// file of the claims-assignment network and makes a new claim in the Inbox with its
// parties, a building estimate and an activity entry; in export mode (from the estimate
// cover page) it writes the current claim and its open estimate as a zipped XML package.
// Progress and errors go to the blue status line; the dialog stays open after an error
// and closes with OK after success.

#include "exchange/VelixXml.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::db {
class DataSet;
class Table;
}

class TVelixDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVelixDlg(QWidget *owner);
    ~TVelixDlg() override;

    // True: import; false: export. Set by the creator before showing.
    bool ImportMode = true;

    QLabel *Label3;
    QComboBox *ComboBox1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *BrowseBtn;
    QLabel *Label4;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *Label2;
    QLabel *Label5;

    void FormShow();
    void BrowseBtnClick();
    void OKBtnClick();

    // The whole text of the first node that `expression` matches in the document being
    // processed; empty otherwise.
    QString GetXPathText(const QString &expression);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setStatus(const QString &text);
    void setDetail(const QString &text);

    void runImport();
    void ImportClaimFields();
    void ImportPhoneBook(const QString &claimDir);
    void ImportBuildingEstimate(const QString &claimDir);
    void ImportActivityLog(const QString &claimDir);

    void runExport();
    void AddTextElement(_xmlNode *parent, const char *name, const QString &text);
    void AddClaimFieldElement(_xmlNode *parent, const char *name, const char *claimField);
    void AddCDataElement(_xmlNode *parent, const char *name, const QString &text);
    void ExportAssignment();
    void ExportEstimate(const QString &packageDir);
    void ExportGeneral(_xmlNode *estimate);
    void ExportRooms(_xmlNode *estimate);
    void ExportRoomComponent(orv::db::DataSet *component, _xmlNode *room, _xmlNode *roomInfo);
    void ExportLineItems(_xmlNode *room);
    void AddRoomMeasurement(const QString &value, const QString &name, _xmlNode *parent);
    void ExportSummary(_xmlNode *estimate);
    void AddSummaryElement(_xmlNode *estimate, const QString &description, double amount);
    void ExportPhotos(_xmlNode *estimate, const QString &packageDir);
    void AddPhotoElement(_xmlNode *estimate, orv::db::DataSet *image, int number);
    // True when the open estimate's trades table excludes this trade and subtrade from
    // overhead and profit; the table is read once per export.
    bool IsTradeExcluded(int trade, int subtrade);

    orv::xml::Document m_doc;
    QString m_estimateDir;
    std::unique_ptr<orv::db::Table> m_roofs;
    orv::db::Table *m_lineItems = nullptr;
    QSet<int> m_excluded; // trade * 100 + subtrade
    bool m_excludedRead = false;
};

// The shape of a roof or elevation section as text with its measures; empty for a
// section type that has none.
QString RoofSectionShapeText(orv::db::DataSet *section);
// Refuses a package name that would reach outside the "XML" folder.
bool IsPlainPackageName(const QString &name);

// Shows the dialog modally: import mode from the main window, export mode from the
// estimate cover page.
void ShowVelixDialog(QWidget *owner, bool importMode);
// Registers the dialog for the main window's "Import XML Assignment" and the cover page's
// "XML" button.
void RegisterVelixDialog();
