/*
 * Gathers the component packs' classes into one list and hands each of them to the class registry.
 * The list is put together on the first call of PackClasses, from the classes named here and the
 * lists that the skinned inputs and the animated controls supply themselves. RegisterPackClasses
 * walks that list once; both functions keep their result in a local static, so the order in which
 * they are called does not matter.
 */
#include "platform/packs/pack_classes.h"

#include "platform/packs/animated_controls.h"
#include "platform/packs/data_bindings.h"
#include "platform/packs/skin_controls.h"
#include "platform/packs/skin_inputs.h"
#include "platform/packs/skin_list_view.h"
#include "platform/packs/ux_chart.h"
#include "platform/packs/ux_controls.h"
#include "platform/packs/ux_html_text.h"
#include "platform/packs/ux_memo.h"
#include "platform/packs/ux_page_control.h"
#include "platform/packs/ux_qr_code.h"
#include "platform/packs/ux_waiting_indicator.h"
#include "platform/packs/ux_web_browser.h"
#include "platform/rtl/class_list.h"

#include <algorithm>

namespace kv {

const std::vector<TClass>& PackClasses() {
    // Built on first use rather than at program start, so it does not depend on the order in which
    // other files set up their statics. The initialisation is guarded by the language, so threads
    // that arrive together still build it once, and the returned reference stays valid afterwards.
    static const std::vector<TClass> classes = [] {
        // The order here is the order of registration. A class that neither stands here nor comes
        // from one of the two lists below is not registered by this code.
        std::vector<TClass> all = {TUxMemo::StaticClass(),
                                   TSkinFMXControl::StaticClass(),
                                   TSkinFMXLabel::StaticClass(),
                                   TSkinFMXPanel::StaticClass(),
                                   TSkinFMXButton::StaticClass(),
                                   TSkinFMXImage::StaticClass(),
                                   TSkinImageList::StaticClass(),
                                   TSkinFMXImageListViewer::StaticClass(),
                                   TSkinItemDesignerPanel::StaticClass(),
                                   TSkinFMXListView::StaticClass(),
                                   TUxGrid::StaticClass(),
                                   TUxGridDatabaseAdapter::StaticClass(),
                                   TUxRadioGroup::StaticClass(),
                                   TUxRadioGroupTitle::StaticClass(),
                                   TUxPageControl::StaticClass(),
                                   TUxPageControlContainer::StaticClass(),
                                   TUxPageControlPage::StaticClass(),
                                   TUxPageControlPages::StaticClass(),
                                   TUxPageControlTabSize::StaticClass(),
                                   TUxGridLayout::StaticClass(),
                                   TSkinMaterial::StaticClass(),
                                   TSkinBackColorParam::StaticClass(),
                                   TSkinDrawTextParam::StaticClass(),
                                   TSkinDrawPictureParam::StaticClass(),
                                   TSkinPicture::StaticClass(),
                                   TSkinItem::StaticClass(),
                                   TSkinItems::StaticClass(),
                                   TUxBarChart::StaticClass(),
                                   TUxChartSeries::StaticClass(),
                                   TUxChartSerie::StaticClass(),
                                   TUxChartLoadOptions::StaticClass(),
                                   TUxWebBrowser::StaticClass(),
                                   TUxQRCodeGenerator::StaticClass(),
                                   TUxHTMLText::StaticClass(),
                                   TUxWaitingIndicator::StaticClass(),
                                   TBindSourceDB::StaticClass(),
                                   TBindingsList::StaticClass(),
                                   TLinkGridToDataSource::StaticClass()};
        // The skinned inputs (edit, memo, date edits, combo box).
        for (TClass cls : SkinInputClasses())
            if (std::find(all.begin(), all.end(), cls) == all.end()) all.push_back(cls);
        // Added without the search used for the skinned inputs, so a class from this list must not
        // be named above as well, or it would be registered twice.
        for (TClass cls : AnimatedControlClasses()) all.push_back(cls);
        return all;
    }();
    return classes;
}

void RegisterPackClasses() {
    // The static serves only to run the loop once; later calls find it set and do nothing. Should
    // a registration throw, the static stays unset and the next call starts again from the first
    // class.
    static const bool registered = [] {
        for (TClass cls : PackClasses()) RegisterClass(cls);
        return true;
    }();
    (void)registered;
}

} // namespace kv
