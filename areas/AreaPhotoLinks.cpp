/*
 * Links an area record to a photo of the claim through a combo box. OpenAreaPhotos supplies the
 * filtered photo table, FillPhotoPicker lists it and selects the current link, and PickPhoto and
 * ClearPhoto write the choice into the current AreaTable record. Item data 0 stands for no photo
 * throughout.
 */
#include "areas/AreaPhotoLinks.h"

#include "foundation/HigherServices.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QComboBox>

#include <algorithm>

namespace {

// AreaTable may be null or lack the field, so each access below asks here first.
bool linkable(const char *field)
{
    return AreaTable && AreaTable->findField(QLatin1String(field));
}

} // namespace

std::unique_ptr<orv::db::Table> OpenAreaPhotos(const QString &folder, int msgId)
{
    if (folder.isEmpty() || !orv::db::tableExists(folder, QStringLiteral("Image.db")))
        return nullptr;
    auto photos = std::make_unique<orv::db::Table>(folder, QStringLiteral("Image.db"));
    // Leaves only positive numbers, which keeps 0 free for the blank entry.
    photos->setFilter(QStringLiteral("(UniqueTransaction > 0)"));
    photos->setFiltered(true);
    AbortIfFailed(SafeOpen(photos.get(), msgId));
    return photos;
}

void FillPhotoPicker(QComboBox *picker, orv::db::Table *photos, const char *field)
{
    picker->clear();
    picker->addItem(QString(), 0);
    if (!photos || !photos->active() || !linkable(field)) {
        picker->setEnabled(false);
        return;
    }
    for (photos->first(); !photos->eof(); photos->next())
        picker->addItem(photos->fieldByName(QStringLiteral("Description"))->asString(),
                        photos->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
    // The blank entry is always there, so a count of 1 means no photos.
    picker->setEnabled(picker->count() > 1);
    const int linked = AreaTable->fieldByName(QLatin1String(field))->asInteger();
    // findData returns -1 for a number not in the list, and max turns that into row 0, the blank
    // entry.
    picker->setCurrentIndex(std::max(0, picker->findData(linked)));
}

void PickPhoto(QComboBox *picker, const char *field)
{
    // Outside edit mode the record is left untouched.
    if (!linkable(field) || !IsInEditMode(AreaTable))
        return;
    AreaTable->fieldByName(QLatin1String(field))->setAsInteger(picker->currentData().toInt());
}

void ClearPhoto(QComboBox *picker, const char *field)
{
    if (!linkable(field) || !IsInEditMode(AreaTable))
        return;
    AreaTable->fieldByName(QLatin1String(field))->setAsInteger(0);
    picker->setCurrentIndex(0);
}
