#pragma once
// A press of the standard list's item at a point of the item, as a user's
// mouse gives it to the list screen.

#include "business/list_template_form.h"
#include "platform/ui/list_view.h"

namespace kv::test {

inline void PressListItem(T_FrmBaseTemplateForm* AList, int AIndex, float AX, float AY) {
    TListView* list = AList->FormListView;
    const TRectF row = list->ItemRect(list->Items()->Item(AIndex));
    const TPointF at = list->LocalToAbsolute(TPointF(row.Left + AX, row.Top + AY));
    AList->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
    AList->MouseUp(mbLeft, {}, at.X, at.Y);
}

} // namespace kv::test
