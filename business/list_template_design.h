#pragma once
// The list screen's form text, registered once before the first screen is made.

#include <QImage>

namespace kv {

class TImageList;
class TListView;

void RegisterListTemplateDesign();
// The standard list's item template: its objects in drawing order, with
// their sizes, places and text layout.
void DesignStandardListItems(TListView* AList);
// The four status circles (blue, green, red, yellow) into the image list.
void AddStatusSymbols(TImageList* AImages);
// What an item shows in place of a picture that cannot be had.
const QImage& ListPicturePlaceholder();

} // namespace kv
