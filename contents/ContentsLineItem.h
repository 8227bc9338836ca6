#pragma once
// The contents line item: the custom line item that the Dataware search and the web mall
// add to the scope sheet's current area (RepairsTable, whose tag is the area's id while
// the area is open). One routine writes its fields for both.

#include <QDate>
#include <QString>

namespace orv::db {
class DataSet;
}

// What differs between contents line items; every other field has its fixed value.
struct TContentsItem {
    QString source, make, model, name;
    double unitPrice = 0, msrp = 0;
    bool isDTI = true;
    QString year, features, origModel, origYear, origFeatures, vcode;
    QDate expiration; // the vendor price's date; null: an empty date
    bool printNotes = false;
};

// How the row is filled: the web mall's overridden line item keeps its order number and
// gets the description below its existing name.
struct TContentsFill {
    bool setOrderPicked = true;
    bool appendName = false;
};

// Writes the fields of `item` into the current row of `lines` (in edit or insert), its
// Unique already set. The name that cannot be written is reported by `nameFailed` (when
// given) instead of stopping the rest.
void FillContentsLineItem(orv::db::DataSet *lines, const TContentsItem &item, const TContentsFill &how = {},
                          void (*nameFailed)() = nullptr);

// Appends the item to RepairsTable as a new custom line item of the current area,
// recomputes it and posts it; it is then RepairsTable's current row. A failed append or
// post (already shown) cancels the row, so that no half-made line item is left pending
// for the next post, and ends the command with the silent abort.
void AddContentsLineItem(const TContentsItem &item);

// Cancels a row left pending by a failure; errors while cancelling are ignored.
void CancelPendingRow(orv::db::DataSet *lines);
// Appends a row to `lines`, or posts its pending row; a failure (already shown) cancels
// the row and ends the command with the silent abort.
void AppendContentsRow(orv::db::DataSet *lines);
void PostContentsRow(orv::db::DataSet *lines);
