/*
 * Registers the string grid for scripts under its class name, with its drawing options as fields
 * and its cell reader as a method.
 */
#include "wrappers/ui/data_string_grid.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

const std::vector<TClass>& DataStringGridClasses() {
    static const std::vector<TClass> classes = {TKvStringGrid::StaticClass()};
    return classes;
}

KV_REFLECT(TKvStringGrid) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The first two fields are marked published; the ColorControl pair below keeps the default
    // visibility.
    c.Field("KVUseDefaultDrawCell", &TKvStringGrid::KVUseDefaultDrawCell, mvPublished);
    c.Field("SelectedRow", &TKvStringGrid::SelectedRow, mvPublished);
    c.Field("ColorControlColID", &TKvStringGrid::ColorControlColID);
    c.Field("ColorControlCellValue", &TKvStringGrid::ColorControlCellValue);
    c.Method("GetCellValue", &TKvStringGrid::GetCellValue, {"ACol", "ARow"});
    KV_REFLECT_WRAPPER_TAGS(TKvStringGrid);
}

} // namespace kv
