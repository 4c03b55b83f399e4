#pragma once
// The scripts' string grid: a cell reader and the options the base form's
// default cell drawing reads.

#include "platform/ui/string_grid.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TKvStringGrid : public TStringGrid {
    KV_OBJECT(TKvStringGrid, TStringGrid)
public:
    explicit TKvStringGrid(TComponent* AOwner) : TStringGrid(AOwner) {}
    QString GetCellValue(int ACol, int ARow) const { return Cells(ACol, ARow); }

    bool KVUseDefaultDrawCell = false;
    std::int32_t SelectedRow = -1;
    std::int32_t ColorControlColID = 0;
    QString ColorControlCellValue;

    KV_WRAPPER_TAGS
};

const std::vector<TClass>& DataStringGridClasses();

} // namespace kv
