#pragma once
// What the replacement chooser ("Choose Replacement Item") is given and what it gives
// back. Two callers open it: the scope sheet, to price a contents item from its offers,
// and the line item database editor, to show the products mapped to a line item
// read-only. The chooser itself belongs to the contents screens, which register it.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// One offer of the replacement catalogue.
struct TReplaceOffer {
    QString sourcename, itemname, manufacturer, manpartno, category;
    double price = 0;
};

struct TReplaceRequest {
    int unique = 0, level = 0, scope = 0;
    QString caption;
    double minval = 0, maxval = 0, avgval = 0;
    std::vector<TReplaceOffer> offers; // by price
    // Read-only: only shows the offers ("Close", nothing can be added to an estimate).
    bool readOnly = false;
    // The offer selected first: 1 the highest price, 2 the one nearest the average, 3 the
    // lowest price.
    int preselect = 2;
    // Where the offers come from, so that the chooser can list them again narrowed by
    // words or in another order: the folder of the offer tables (mans.db and sources.db
    // beside) and the offer table, "replace" (an item's offers under KRTL<level>) or
    // "creplace" (the replacement master, under KRTPrimary). Without a folder the offers
    // above are all there is.
    QString folder;
    QString table = QStringLiteral("replace");
};

// The chooser: true on OK with the chosen offer.
using TReplaceChooser = std::function<bool(QWidget *owner, const TReplaceRequest &request, TReplaceOffer &chosen)>;
