#pragma once
// Drives the area component entry as the user would: fields of the selected component's
// row set and a measure edit left, components added by their buttons.
#include "areas/Dims.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <initializer_list>
#include <utility>

namespace orv::test {

using DimsFields = std::initializer_list<std::pair<const char *, double>>;

inline void setMeasures(TAreaDimsScreen &screen, DimsFields fields)
{
    for (const auto &[name, value] : fields)
        screen.RoofTable->fieldByName(QLatin1String(name))->setAsFloat(value);
    screen.MagicMeasureDBEdit1Exit();
}

inline void addComponent(TAreaDimsScreen &screen, int type)
{
    if (type == stOffset || type == stCustom)
        screen.BBSquareClick(type);
    else
        screen.BBPgramClick(type);
}

} // namespace orv::test
