#pragma once
// The pictures of the designer's tool buttons, in list order: run, new
// file, delete, save, select, gear. The light set is drawn for the dark
// theme, the dark set for the light one.

#include <QImage>
#include <vector>

namespace kv {

std::vector<QImage> DesignerToolImages(bool light);

} // namespace kv
