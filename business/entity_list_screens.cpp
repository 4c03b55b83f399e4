/*
 * Creates the list screen that belongs to a record kind and connects these screens to the rest of
 * the program. InstallEntityListScreens hands CreateEntityListScreen to the open-form host as its
 * factory and fills the hooks through which other code exports or reloads a list without knowing
 * its class. The reflection blocks describe the form classes to scripts, and
 * AddBusinessScriptClasses puts those descriptions into the script catalogue. The factory, the
 * reflection macros and the catalogue each name the same thirteen classes, so a new kind has to be
 * added to all three.
 */
#include "business/entity_list_screens.h"

#include "cloud/forms/menu_right_frame.h"
#include "environment/app_screen_hooks.h"
#include "environment/script_class_catalogue.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/form.h"

namespace kv {

TTemplateScreen* CreateEntityListScreen(TFormTemplate ATemplate, TComponent* AOwner) {
    switch (ATemplate) {
    case ftItems: return TCommonCustomForm::Create<TFrmItem>(AOwner);
    case ftProducts: return TCommonCustomForm::Create<TFrmProduct>(AOwner);
    case ftCustomers: return TCommonCustomForm::Create<TFrmCustomer>(AOwner);
    case ftTasks: return TCommonCustomForm::Create<TFrmTask>(AOwner);
    case ftEmployees: return TCommonCustomForm::Create<TFrmEmployee>(AOwner);
    case ftTypes: return TCommonCustomForm::Create<TFrmType>(AOwner);
    case ftMembers: return TCommonCustomForm::Create<TFrmMember>(AOwner);
    case ftGroups: return TCommonCustomForm::Create<TFrmGroup>(AOwner);
    case ftMasters: return TCommonCustomForm::Create<TFrmMaster>(AOwner);
    case ftActivities: return TCommonCustomForm::Create<TFrmActivity>(AOwner);
    // Unlike its neighbours, this class answers ftNone from ClassTemplate, so creating it here
    // does not fix its kind.
    case ftBaseCustoms: return TCommonCustomForm::Create<TFrmBaseCustom>(AOwner);
    case ftThreadsView: return TCommonCustomForm::Create<TFrmThreadsView>(AOwner);
    case ftPollquizs: return TCommonCustomForm::Create<TFrmPollquiz>(AOwner);
    // Kinds without a list screen end here, so a caller has to expect null.
    default: return nullptr;
    }
}

void InstallEntityListScreens() {
    SetTemplateScreenFactory(&CreateEntityListScreen);
    MenuRightHooks().ListViewToExcel = [](TComponent* AListScreen) {
        // A component that is no list screen, or a null one, is passed over silently.
        if (auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(AListScreen)) list->ListViewToExcel();
    };
    AppScreenHooks().ReloadListScreen = [](TComponent* AForm) {
        auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(AForm);
        // Reloads in the display type the list already has, so the user's view stays the same. The
        // result tells the caller whether the form was a list screen; for any other form nothing
        // is loaded.
        if (list) list->LoadFormOnStyle(list->CallDisplayType);
        return list != nullptr;
    };
}

} // namespace kv

namespace kv {

KV_REFLECT(T_FrmBaseTemplateForm) {
    using F = T_FrmBaseTemplateForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The quoted names are what scripts refer to, so they have to stay as they are even if a C++
    // member is renamed.
    c.Field("FieldNamePrefixStr", &F::FieldNamePrefixStr);
    c.Field("FormGUIDFieldName", &F::FormGUIDFieldName);
    c.Field("FormNameFieldName", &F::FormNameFieldName);
    c.Field("FormCodeFieldName", &F::FormCodeFieldName);
    c.Field("FormDisplayName", &F::FormDisplayName);
    c.Field("FormGUIDFieldValue", &F::FormGUIDFieldValue);
    c.Field("FormNameFieldValue", &F::FormNameFieldValue);
    c.Field("FormCodeFieldValue", &F::FormCodeFieldValue);
    c.Field("FormSelectedFilter", &F::FormSelectedFilter);
    c.Field("BackFormGUIDFiledValue", &F::BackFormGUIDFiledValue);
    c.Field("BackFormSelectedFilter", &F::BackFormSelectedFilter);
    c.Field("LoadFormDataQry", &F::LoadFormDataQry);
    c.Method("fFormTemplateName", &F::fFormTemplateName, {}, mvPublished);
    c.Method("FillDataToLists", &F::FillDataToLists, {}, mvPublished);
    c.Method("ClearLists", &F::ClearLists, {}, mvPublished);
}

// Each entity class declares just its constructor here; the fields and methods they share are
// described once, in the block for T_FrmBaseTemplateForm above.
#define KV_ENTITY_LIST_SCREEN_REFLECTION(Name) \
    KV_REFLECT(Name) { c.VirtualConstructor<TComponent*>("Create", {"AOwner"}); }
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmItem)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmProduct)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmCustomer)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmTask)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmEmployee)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmType)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmMember)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmGroup)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmMaster)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmActivity)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmBaseCustom)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmThreadsView)
KV_ENTITY_LIST_SCREEN_REFLECTION(TFrmPollquiz)
#undef KV_ENTITY_LIST_SCREEN_REFLECTION

void AddBusinessScriptClasses() {
    // The initialiser of a local static runs once, so repeated calls do not add the classes again.
    static const bool added = [] {
        AddScriptClass(ReflectedClass<T_FrmBaseTemplateForm>());
        for (TClass cls : {ReflectedClass<TFrmItem>(), ReflectedClass<TFrmProduct>(), ReflectedClass<TFrmCustomer>(),
                           ReflectedClass<TFrmTask>(), ReflectedClass<TFrmEmployee>(), ReflectedClass<TFrmType>(),
                           ReflectedClass<TFrmMember>(), ReflectedClass<TFrmGroup>(), ReflectedClass<TFrmMaster>(),
                           ReflectedClass<TFrmActivity>(), ReflectedClass<TFrmBaseCustom>(),
                           ReflectedClass<TFrmThreadsView>(), ReflectedClass<TFrmPollquiz>()})
            AddScriptClass(cls);
        // The value carries no meaning; it only gives the static something to hold.
        return true;
    }();
    (void)added;
}

} // namespace kv
