#include "languages/product_scripter.h"

#include "engine/engine_errors.h"
#include "languages/base/nxo_pascal_script.h"
#include "languages/basic/basic_script.h"
#include "languages/nxo/nxo_script.h"
#include "languages/standard_libraries.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

TScriptFactory ScriptClassOfLanguage(TScriptLanguage language) {
    switch (static_cast<std::uint8_t>(language)) {
    case slBasic: return &TsxBasicScript::Create;
    case slNXObject: return &TsxNXOScript::Create;
    default: return &CreateNXOPascalScript;
    }
}

namespace {
TScripterBinding gBinding = nullptr;

// The setup of a product scripter; the standard libraries are registered
// before the scripter adds the implicit ones, and the user-interface
// binding is installed before the scripter copies the defaults.
TScripterSetup ProductSetup(TScriptLanguage language) {
    if (gBinding) gBinding();
    RegisterStandardLibraries();
    return TScripterSetup{ScriptClassOfLanguage(language), true, true};
}
} // namespace

TScripterBinding SetScripterBinding(TScripterBinding binding) {
    const TScripterBinding previous = gBinding;
    gBinding = binding;
    return previous;
}

TsxMyBaseScripter::TsxMyBaseScripter(TComponent* owner, TScriptLanguage language)
    : TsxCustomScripter(owner, ProductSetup(language)), FDefaultLanguage(language) {
    if (OnScripterCreated) OnScripterCreated(this);
}

TsxScript* TsxMyBaseScripter::AddScript(TScriptLanguage language) {
    return AddScriptOf(ScriptClassOfLanguage(language));
}

// What form text and scripts may set on a product scripter.
const TTypeInfo* KvTypeInfo(const TScriptLanguage*);
KV_REFLECT_ENUM(TScriptLanguage, "slNXOPascal", "slPascal", "slBasic", "slNXObject")
KV_REFLECT(TsxMyBaseScripter) {
    c.Published("DefaultLanguage", &TsxMyBaseScripter::DefaultLanguage,
                &TsxMyBaseScripter::SetDefaultLanguage);
}

} // namespace kv
