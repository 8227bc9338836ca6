#pragma once
// The two photo links of an area (pic1 and pic2 of the current AreaTable row): pickers
// listing the claim's photos by description, each with a blank first entry for none.

#include <QString>

#include <memory>

class QComboBox;
namespace orv::db {
class Table;
}

// The claim's photos an area may link (Image.db rows with an id above 0), opened with
// `msgId`; null when the folder has no Image.db.
std::unique_ptr<orv::db::Table> OpenAreaPhotos(const QString &folder, int msgId);

// Lists `photos` in `picker` and shows the area's link `field`; the picker is disabled
// when there is no photo, no table or no such field.
void FillPhotoPicker(QComboBox *picker, orv::db::Table *photos, const char *field);

// Stores the picked photo into `field` while the area row is being edited.
void PickPhoto(QComboBox *picker, const char *field);

// Sets `field` to 0 (no photo) while the area row is being edited.
void ClearPhoto(QComboBox *picker, const char *field);
