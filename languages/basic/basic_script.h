#pragma once
// TsxBasicScript: a script unit of the Basic language (sub and function
// routines, dim declarations, if ... end if, for ... next, do loops, select
// case, try ... catch). Most of its constructs compile exactly as their
// Base Language counterparts, so the unit shares the Base Language's
// handlers through a profile of its own and attaches handlers of its own
// where Basic's grammar or rules differ: routine headers and arguments,
// declarations, the loop forms, exit and return, new, literals, and the
// "#" directives.

#include "languages/base/nxo_pascal_script.h"

namespace kv {

class TsxBasicScript : public TsxNXOPascalScript {
    KV_OBJECT(TsxBasicScript, TsxNXOPascalScript)
public:
    explicit TsxBasicScript(TsxCustomScripter* scripter = nullptr);

    // The script class of Basic units, for a scripter's setup.
    static TsxScript* Create(TsxCustomScripter* scripter);

    void Clear() override;

private:
    void AttachBasicHandlers();

    void BeforeProgram(TNoTerminalNode* node);
    void AfterProgram(TNoTerminalNode* node);
    void BasicRoutineName(TNoTerminalNode* node);
    void BasicInputArguments(TNoTerminalNode* node);
    void BasicExternal(TNoTerminalNode* node);
    void BasicVariableList(TNoTerminalNode* node);
    void BasicConstant(TNoTerminalNode* node);
    void AfterTestLoopCondition(TNoTerminalNode* node);
    void AfterLoopTestCondition(TNoTerminalNode* node);
    void BeforeElseIf(TNoTerminalNode* node);
    void ExitRoutine(TNoTerminalNode* node, bool function);
    void ExitLoop(TNoTerminalNode* node, TLoopStatement kind);
    void Return(TNoTerminalNode* node);
    void NewCall(TNoTerminalNode* node);
    void BasicRealLiteral(TNoTerminalNode* node);
    void BasicRemark(TsxSyntaxParser* parser, int startPos, int finalPos);

    // The unit's first instruction, whose count of globals is known at the
    // end of the unit.
    TSimplifiedCode* FGlobalPrepare = nullptr;
};

// The Basic language.
const TsxLanguageProfile& BasicProfile();

} // namespace kv
