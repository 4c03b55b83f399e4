/*
 * Holds the list of UI classes that can be looked up by name and registers each of them once.
 * FmxClasses builds the list at its first use, and RegisterFmxClasses walks it and hands every
 * entry to RegisterClass. The long run of includes is needed because each StaticClass call
 * requires the full declaration of its class. A new UI class that form text should name needs its
 * include and an entry in the list.
 */
#include "platform/ui/fmx_classes.h"

#include "platform/rtl/class_list.h"
#include "platform/ui/actions.h"
#include "platform/ui/ani_indicator.h"
#include "platform/ui/animation.h"
#include "platform/ui/buttons.h"
#include "platform/ui/canvas.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/effects.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/frame.h"
#include "platform/ui/grid_panel_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/memo.h"
#include "platform/ui/motion_sensor.h"
#include "platform/ui/orientation_sensor.h"
#include "platform/ui/number_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/style_book.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"
#include "platform/ui/track_bar.h"

namespace kv {

// The vector is a static inside the function, so it is built at the first call, after which each
// call returns the same object without copying it. The reference stays valid until the program's
// statics are destroyed. A KV_REFLECT block does not by itself put a class in this list:
// TFmxChildrenList has one and is not an entry.
const std::vector<TClass>& FmxClasses() {
    static const std::vector<TClass> classes = {
        TFmxObject::StaticClass(),
        TControl::StaticClass(),
        TStyledControl::StaticClass(),
        TPresentedControl::StaticClass(),
        TTextControl::StaticClass(),
        TShape::StaticClass(),
        TRectangle::StaticClass(),
        TEllipse::StaticClass(),
        TCircle::StaticClass(),
        TLine::StaticClass(),
        TText::StaticClass(),
        TLabel::StaticClass(),
        TImage::StaticClass(),
        TPaintBox::StaticClass(),
        TLayout::StaticClass(),
        TScaledLayout::StaticClass(),
        TGridLayout::StaticClass(),
        TFlowLayout::StaticClass(),
        TGridPanelLayout::StaticClass(),
        TScrollBox::StaticClass(),
        TVertScrollBox::StaticClass(),
        THorzScrollBox::StaticClass(),
        TFramedScrollBox::StaticClass(),
        TFramedVertScrollBox::StaticClass(),
        TPanel::StaticClass(),
        TGroupBox::StaticClass(),
        TToolBar::StaticClass(),
        TExpander::StaticClass(),
        TFrame::StaticClass(),
        TForm::StaticClass(),
        TStyleBook::StaticClass(),
        TTimer::StaticClass(),
        TShadowEffect::StaticClass(),
        TEdit::StaticClass(),
        TSearchBox::StaticClass(),
        TMemo::StaticClass(),
        TComboBox::StaticClass(),
        TComboEdit::StaticClass(),
        TButton::StaticClass(),
        TCheckBox::StaticClass(),
        TRadioButton::StaticClass(),
        TSwitch::StaticClass(),
        TTrackBar::StaticClass(),
        TProgressBar::StaticClass(),
        TNumberBox::StaticClass(),
        TSpinBox::StaticClass(),
        TDateEdit::StaticClass(),
        TTimeEdit::StaticClass(),
        TColorBox::StaticClass(),
        TSpeedButton::StaticClass(),
        TListBox::StaticClass(),
        TListBoxItem::StaticClass(),
        TListView::StaticClass(),
        TListViewItem::StaticClass(),
        TListItemText::StaticClass(),
        TTextObjectAppearance::StaticClass(),
        TAppearanceListViewItems::StaticClass(),
        TItemAppearanceObjects::StaticClass(),
        TListViewItemObjects::StaticClass(),
        TTabControl::StaticClass(),
        TTabItem::StaticClass(),
        TGrid::StaticClass(),
        TStringGrid::StaticClass(),
        TColumn::StaticClass(),
        TStringColumn::StaticClass(),
        TAniIndicator::StaticClass(),
        TCustomMotionSensor::StaticClass(),
        TMotionSensor::StaticClass(),
        TCustomOrientationSensor::StaticClass(),
        TOrientationSensor::StaticClass(),
        TContainedAction::StaticClass(),
        TAction::StaticClass(),
        TCustomActionList::StaticClass(),
        TActionList::StaticClass(),
        TShowShareSheetAction::StaticClass(),
        TTakePhotoFromCameraAction::StaticClass(),
        TFloatAnimation::StaticClass(),
        TColorAnimation::StaticClass(),
        TBitmapListAnimation::StaticClass(),
        TBitmapAnimation::StaticClass(),
        TOpenDialog::StaticClass(),
        TSaveDialog::StaticClass(),
        TBitmap::StaticClass(),
        TMultiResBitmap::StaticClass(),
        TBrush::StaticClass(),
        TStrokeBrush::StaticClass(),
        TFont::StaticClass(),
        TTextSettings::StaticClass(),
        TBounds::StaticClass(),
        TPosition::StaticClass(),
        TControlSize::StaticClass(),
        TCanvas::StaticClass(),
        TPathData::StaticClass(),
        TGradient::StaticClass(),
    };
    return classes;
}

// Repeated calls are harmless, since the work is tied to the static below. Call this before
// loading form text that names one of these classes.
void RegisterFmxClasses() {
    // The loop runs as the initialiser of a local static, which the language runs once, even when
    // several threads arrive together: the others wait until it is done. If a registration throws,
    // the static stays uninitialised and the next call starts again from the first class.
    static const bool registered = [] {
        for (TClass cls : FmxClasses()) RegisterClass(cls);
        // The value itself carries no information; the lambda returns something only so that the
        // static has an initialiser. The cast to void below keeps the compiler from warning about
        // an unused variable.
        return true;
    }();
    (void)registered;
}

} // namespace kv
