/*
 * Makes the UI classes known to form text and scripts, and connects the picture loader and the
 * image chooser. It works with two registries: RegisterClass lets form text make a class by name,
 * and AddScriptClass lets scripts name it. Platform, web media and pack classes go in first, then
 * the wrapper lists, and the hooks come last.
 */
#include "wrappers/ui/ui_script_classes.h"

#include "environment/app_shell_hooks.h"
#include "environment/script_class_catalogue.h"
#include "platform/packs/pack_classes.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/control.h"
#include "platform/ui/edit.h"
#include "platform/ui/fmx_classes.h"
#include "platform/ui/fmx_object.h"
#include "platform/ui/form.h"
#include "wrappers/ui/animated_images.h"
#include "platform/ui/web_media/web_media_classes.h"
#include "wrappers/ui/canvas_helper.h"
#include "wrappers/ui/component_setup.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/data_chart.h"
#include "wrappers/ui/data_list_view.h"
#include "wrappers/ui/data_string_grid.h"
#include "wrappers/ui/http_requests.h"
#include "wrappers/ui/image_chooser.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/menu_frame.h"
#include "wrappers/ui/named_colors.h"
#include "wrappers/ui/page_control.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/pro_list_view.h"
#include "wrappers/ui/pro_pictures.h"
#include "wrappers/ui/tool_controls.h"
#include "wrappers/ui/value_combo_box.h"

namespace kv {

void AddWrapperControlClasses() {
    // The work sits in the initialiser of a local static, so it runs on the first call only, and a
    // second thread calling meanwhile waits for it. If it throws, the static stays unset and the
    // next call starts again from the top.
    static const bool added = [] {
        RegisterFmxClasses();
        RegisterPackClasses();
        for (const std::vector<TClass>* list : {&FmxClasses(), &WebMediaClasses(), &PackClasses()})
            for (TClass cls : *list) AddScriptClass(cls);
        // The web media classes have no register call of their own above, unlike the framework and
        // pack classes, so they are put into the class registry here.
        for (TClass cls : WebMediaClasses()) RegisterClass(cls);
        // Platform classes scripts name that form text never makes.
        for (TClass cls : {ReflectedClass<TApplication>(), ReflectedClass<TCommonCustomForm>(),
                           ReflectedClass<TCustomForm>(), ReflectedClass<TCustomButton>(),
                           ReflectedClass<TCustomEdit>(), ReflectedClass<TFmxChildrenList>(),
                           ReflectedClass<TTouchManager>()})
            AddScriptClass(cls);
        // A new family of wrappers is registered only if its list is named here.
        for (const std::vector<TClass>* list :
             {&ControlWrapperClasses(), &LayoutWrapperClasses(), &PlainWrapperClasses(), &NamedColorClasses(),
              &CanvasHelperClasses(), &ProControlClasses(), &ProListViewClasses(), &ProFamilyScriptClasses(),
              &ProFamilyLayoutClasses(), &DataListViewClasses(), &ValueComboBoxClasses(),
              &DataStringGridClasses(), &DataChartClasses(), &ToolControlClasses(), &HttpRequestClasses(),
              &AnimatedImageClasses(), &MenuFrameClasses(), &PageControlClasses(), &ComponentSetupClasses()})
            for (TClass cls : *list) {
                // Form text makes the persistent ones by name.
                if (cls->InheritsFrom(TPersistent::StaticClass())) RegisterClass(cls);
                // This runs for each class in the lists, persistent or not; only the registration
                // above it is conditional.
                AddScriptClass(cls);
            }
        pro::InstallProPictureLoader();
        // The lambda captures nothing, so the hook depends on no object's lifetime.
        AppShellHooks().ImageChooser = [](TComponent* Sender, TComponent* ImageViewer) {
            // A null viewer or one of another class ends in the exception below, before the
            // chooser is shown. Sender is not checked here and is passed on as ObjectAs returns
            // it.
            auto* image = ObjectAs<TKvImage>(ImageViewer);
            if (!image) throw Exception(QStringLiteral("ImageChooser needs a TKvImage"));
            ShowImageChooserForImage(ObjectAs<TFmxObject>(Sender), image);
        };
        // The value only gives the static something to be initialised with.
        return true;
    }();
    (void)added;
}

} // namespace kv
