#pragma once
// The product scripter: a scripter whose units are of a language, chosen
// when it is created and for each unit added later.

#include "engine/scripter.h"
#include "languages/language_detection.h"

namespace kv {

// The class of units of a language.
TScriptFactory ScriptClassOfLanguage(TScriptLanguage language);

// The user-interface binding that a product scripter runs before it copies
// the engine's defaults (the client's installs script forms and its
// machine). None: units run the engine's plain machine, whose dialogs go
// through the script-dialog service. Returns the previous binding.
using TScripterBinding = void (*)();
TScripterBinding SetScripterBinding(TScripterBinding binding);

class TsxMyBaseScripter : public TsxCustomScripter {
    KV_OBJECT(TsxMyBaseScripter, TsxCustomScripter)
public:
    // Short Boolean evaluation and explicit declarations are on.
    explicit TsxMyBaseScripter(TComponent* owner = nullptr, TScriptLanguage language = slPascal);

    TScriptLanguage DefaultLanguage() const { return FDefaultLanguage; }
    void SetDefaultLanguage(TScriptLanguage language) { FDefaultLanguage = language; }

    // A new unit of the language at the end of the units; neither the
    // current unit nor the default language changes.
    TsxScript* AddScript(TScriptLanguage language);
    using TsxCustomScripter::AddScript;

protected:
    TScriptFactory NewScriptClass() const override { return ScriptClassOfLanguage(FDefaultLanguage); }

private:
    TScriptLanguage FDefaultLanguage;
};

// The class every caller instantiates.
class NXOScripter : public TsxMyBaseScripter {
    KV_OBJECT(NXOScripter, TsxMyBaseScripter)
public:
    using TsxMyBaseScripter::TsxMyBaseScripter;
    NXOScripter() : TsxMyBaseScripter(nullptr, slPascal) {}
};

} // namespace kv
