#pragma once
// "Choose Replacement Item": the replacement offers of one contents item, with their low,
// average and high price, each price coloured by where it lies against the average, one
// offer selected first. The list can be narrowed by one or two words and re-sorted by
// any column. The scope sheet opens it to price a new contents line item; the line item
// database editor opens it read-only to show the products mapped to a line item.

#include "pricing/ReplaceChoice.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TReplaceOfferModel;

class TFReplace : public QDialog {
    Q_OBJECT
public:
    // The offers and statistics of `request` are the caller's open price list (by price)
    // and statistics; `preselect` 1 the highest price, 3 the lowest, any other the one
    // nearest the average.
    static TFReplace *CreateWithPrices(QWidget *owner, const TReplaceRequest &request);
    ~TFReplace() override;

    QLabel *LCount;          // "<n> Matches Found."
    QPushButton *BBAdd;      // "Add To Estimate" ("Close" read-only)
    QPushButton *BBCancel;   // "Cancel"
    QLabel *LLow, *LAverage, *LHigh;
    QLineEdit *EWord1, *EWord2;
    QRadioButton *RBAnd, *RBOr;
    QPushButton *BBRefresh;  // "Refresh"
    QTableView *Grid1;       // the offers

    // The offer on the selected row; nothing selected: an empty offer.
    TReplaceOffer Chosen() const;
    int CurrentRow() const;
    // The lower and upper band prices: the highest price below the average and the lowest
    // above it (both the average when an offer is priced at it).
    double LowerBand() const { return m_lower; }
    double UpperBand() const { return m_upper; }
    const QString &SortColumn() const { return m_sortColumn; }
    // The colour a price cell is drawn in (red below the band, green above, else blue),
    // and the colour of any other cell (gray in the sort column, else none).
    QColor CellColor(int row, int column) const;
    int RowCount() const;

    void BBAddClick();
    void BBCancelClick();
    void BBRefreshClick();
    void TitleClick(int column);
    void GridDblClick();

private:
    TFReplace(QWidget *owner, const TReplaceRequest &request);
    void applyLayout();
    void saveWidths();
    void computeBand();
    void preselect();
    void showStatistics();
    // The offers again from the tables: the list by the sort column and the word filter,
    // and with `statistics` the low, high and average too.
    void requery(bool statistics);

    TReplaceRequest m_request;
    TReplaceOfferModel *m_model;
    QString m_sortColumn = QStringLiteral("PRICE");
    double m_lower = 0, m_upper = 0;
};

// The chooser the scope sheet and the line item database editor register: shows the form
// with the request's caption; true on OK with the offer chosen.
bool ChooseReplacement(QWidget *owner, const TReplaceRequest &request, TReplaceOffer &chosen);
