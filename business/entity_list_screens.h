#pragma once
// The entity list screens: one class per record kind, each the list
// screen with its kind fixed at creation (the custom list's opener sets
// its kind). Scripts and the other screens tell them apart by class name.

#include "business/list_template_form.h"

namespace kv {

#define KV_ENTITY_LIST_SCREEN(Name, Kind)                                  \
    class Name : public T_FrmBaseTemplateForm {                            \
        KV_OBJECT(Name, T_FrmBaseTemplateForm)                             \
    public:                                                                \
        using T_FrmBaseTemplateForm::T_FrmBaseTemplateForm;                \
                                                                           \
    protected:                                                             \
        TFormTemplate ClassTemplate() const override { return Kind; }      \
    };
KV_ENTITY_LIST_SCREEN(TFrmItem, ftItems)
KV_ENTITY_LIST_SCREEN(TFrmProduct, ftProducts)
KV_ENTITY_LIST_SCREEN(TFrmCustomer, ftCustomers)
KV_ENTITY_LIST_SCREEN(TFrmTask, ftTasks)
KV_ENTITY_LIST_SCREEN(TFrmEmployee, ftEmployees)
KV_ENTITY_LIST_SCREEN(TFrmType, ftTypes)
KV_ENTITY_LIST_SCREEN(TFrmMember, ftMembers)
KV_ENTITY_LIST_SCREEN(TFrmGroup, ftGroups)
KV_ENTITY_LIST_SCREEN(TFrmMaster, ftMasters)
KV_ENTITY_LIST_SCREEN(TFrmActivity, ftActivities)
KV_ENTITY_LIST_SCREEN(TFrmBaseCustom, ftNone)
KV_ENTITY_LIST_SCREEN(TFrmThreadsView, ftThreadsView)
KV_ENTITY_LIST_SCREEN(TFrmPollquiz, ftPollquizs)
#undef KV_ENTITY_LIST_SCREEN

// A new screen of the kind (set up and created), nil for kinds without one.
TTemplateScreen* CreateEntityListScreen(TFormTemplate ATemplate, TComponent* AOwner);
// Makes the entity screens the open-form host's screens.
void InstallEntityListScreens();
// The screens' classes for scripts.
void AddBusinessScriptClasses();

} // namespace kv
