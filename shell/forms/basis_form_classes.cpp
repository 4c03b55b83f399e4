#include "shell/forms/basis_form_classes.h"

#include "engine/class_registry.h"
#include "engine/scripter.h"
#include "engine/scripter_defaults.h"
#include "engine/virtual_machine.h"
#include "environment/script_class_catalogue.h"
#include "languages/fmx/script_form.h"
#include "languages/fmx/scripter_init.h"
#include "shell/forms/basis_form.h"
#include "shell/forms/draw_form.h"
#include "shell/forms/game_form.h"
#include "shell/forms/guide_form.h"
#include "shell/forms/python_form.h"
#include "shell/forms/style_form.h"
#include "shell/forms/syntax_form.h"
#include "wrappers/services/chat_engine.h"

namespace kv {

namespace {

// Forms that scripts make through the script form class (the base form,
// see PrepareScripter): a form unit's class runs its own copy of the unit,
// as the framework's factory makes it; the base form class itself, which
// no unit declares, makes a plain base form, as the AddNew factories and
// AddNewEvent expect of TkvForm.Create(nil), and a host class derived from
// it (the pick list, the code editor) makes a form of that class.
class TBasisFormFactory : public TFrameworkScriptFormFactory {
public:
    TComponent* CreateScriptForm(TComponent* AOwner, TsxVirtualMachine* AMachine) override {
        TsxCustomScripter* scripter = AMachine ? AMachine->Scripter() : nullptr;
        const TsxClass* made = AMachine ? AMachine->GetCurrentClass() : nullptr;
        const TClass formClass = scripter ? scripter->ScriptFormClass() : nullptr;
        if (made && !made->BaseScript() && formClass &&
            formClass->InheritsFrom(TFrmKavrenaBasisForm::StaticClass())) {
            const TClass called = made->ClassRef();
            const TClass host = called && called->InheritsFrom(formClass) && called->FCreateComponent ? called
                                                                                                   : formClass;
            // Made as the framework makes forms: its creation handler runs
            // before the script gets it.
            TComponent* form = host->FCreateComponent(AOwner);
            try {
                form->AfterConstruction();
            } catch (...) {
                TObject::Free(form);
                throw;
            }
            return form;
        }
        return TFrameworkScriptFormFactory::CreateScriptForm(AOwner, AMachine);
    }
};

} // namespace

void AddBasisFormScriptClasses() {
    static const bool added = [] {
        // One class under the three names project forms use.
        const TClass form = ReflectedClass<TFrmKavrenaBasisForm>();
        AddScriptClass(form);
        AddScriptClass(form, QStringLiteral("TBaseForm"));
        AddScriptClass(form, QStringLiteral("TkvForm"));
        AddScriptClass(ReflectedClass<TBasisControl>());
        AddScriptClass(ReflectedClass<TKVGridDefaultDrawCell>());
        AddScriptClass(ReflectedClass<TkvSyntaxForm>());
        AddScriptClass(ReflectedClass<TkvGameForm>());
        AddScriptClass(ReflectedClass<TFrmKavrenaBasisGuide>());
        AddScriptClass(ReflectedClass<TkvGuideForm>());
        AddScriptClass(ReflectedClass<TkvPythonForm>());
        AddScriptClass(ReflectedClass<TkvStyleForm>());
        AddScriptClass(ReflectedClass<TkvDrawForm>());
        // After the framework's own set-up, which installs its factory once.
        ScripterInit();
        static TBasisFormFactory factory; // lives as long as the defaults that point at it
        SetScriptFormFactory(&factory);
        // The chat assistant runs its routines through its script form.
        TkvOpenAIEngine::SetFormRoutineRunner([](TComponent* form, const QString& code) {
            if (auto* basis = ObjectAs<TFrmKavrenaBasisForm>(form)) basis->TBasisCommonExecScript(code);
        });
        return true;
    }();
    (void)added;
}

} // namespace kv
