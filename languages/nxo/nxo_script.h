#pragma once
// TsxNXOScript: a script unit of the NXObject language, the brace-syntax
// sibling of the Base Language. Its grammar has the Base Language's rules
// in the same order, so the Base Language's handlers compile it unchanged:
// only the profile differs (grammar, reserved words, three operators and
// the order of the comment pairs).

#include "languages/base/nxo_pascal_script.h"

namespace kv {

class TsxNXOScript : public TsxNXOPascalScript {
    KV_OBJECT(TsxNXOScript, TsxNXOPascalScript)
public:
    explicit TsxNXOScript(TsxCustomScripter* scripter = nullptr);

    // The script class of NXObject units, for a scripter's setup.
    static TsxScript* Create(TsxCustomScripter* scripter);
};

// The NXObject language.
const TsxLanguageProfile& NXObjectProfile();

} // namespace kv
