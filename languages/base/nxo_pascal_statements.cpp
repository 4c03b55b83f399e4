// Statements: if, for, while, repeat, case, try. Each construct saves the
// counters it changes on the context stack before its parts are scanned and
// restores them after, so constructs nest.

#include "languages/base/nxo_pascal_script.h"

#include <cmath>

namespace kv {

namespace {
QString Numbered(const char* word, int n) {
    return QLatin1String(word) + QString::number(n);
}
} // namespace

// ---------------------------------------------------------------- if

void TsxNXOPascalScript::BeforeIf(TNoTerminalNode*) {
    PushStack(stContext, FCurrentIf);
    FCurrentIf = ++FIfCount;
}

void TsxNXOPascalScript::BeforeThen(TNoTerminalNode* node) {
    const bool hasElse = node->ParentNode()->Count() == 3;
    EmitJump(inJumpIfFalse, Numbered(hasElse ? "@Else" : "@EndIf", FCurrentIf));
}

void TsxNXOPascalScript::AfterThen(TNoTerminalNode* node) {
    if (node->ParentNode()->Count() == 3) EmitJump(inJump, Numbered("@EndIf", FCurrentIf));
}

void TsxNXOPascalScript::BeforeElse(TNoTerminalNode*) {
    DefineLabel(Numbered("@Else", FCurrentIf));
}

void TsxNXOPascalScript::AfterIf(TNoTerminalNode*) {
    DefineLabel(Numbered("@EndIf", FCurrentIf));
    FCurrentIf = PopStackAsInteger(stContext);
}

// ---------------------------------------------------------------- for

void TsxNXOPascalScript::BeforeFor(TNoTerminalNode*) {
    PushStack(stContext, FCurrentFor);
    PushStack(stContext, int(FCurrentLoop));
    FCurrentFor = ++FForCount;
    FCurrentLoop = lsFor;
}

void TsxNXOPascalScript::ForHead(TNoTerminalNode* node, bool downward) {
    // The start and the end value are on the machine stack. The end value
    // is kept in a hidden variable, so it is evaluated once; the start value
    // and each stepped value reach the store below on the machine stack.
    const int n = FCurrentFor;
    TsxVariableInfo* stop = DeclareHiddenVariable(Numbered("#ForStop", n));
    EmitStoreVariable(stop, false);
    DefineLabel(Numbered("@ForLoop", n));
    const QString name = PopStackAsString(stIdentifierList);
    TsxVariableInfo* v = FindOrDeclareVariable(name);
    const bool global = v && v->Global;
    const int index = v ? v->VarIndex() : 0;
    TSimplifiedCode* store = Emit(global                        ? inStoreGlobalVar
                                  : (v && v->Modifier == moVar) ? inStoreVarRef
                                                                : inStoreVar);
    store->vInteger = index;
    store->vString = name;
    PushStack(stContext, name);
    PushStack(stContext, index);
    PushStack(stContext, global);
    TSimplifiedCode* push = Emit(global ? inPushGlobalVar : inPushVar);
    push->vInteger = index;
    push->vString = name;
    TSimplifiedCode* pushStop = Emit(inPushVar);
    pushStop->vInteger = stop ? stop->VarIndex() : 0;
    pushStop->vString = stop ? stop->VarName : QString();

    TNoTerminalNode* forNode = node->ParentNode();
    const int stepIndex = forNode->Nodes().IndexOf(Rules().Step);
    bool negative = downward;
    if (downward)
        PushStack(stContext, -1);
    else if (stepIndex < 0)
        PushStack(stContext, 1);
    else
        negative = ParseFloatLiteral(forNode->Items(stepIndex)->StrToken()) < 0;
    Emit(negative ? inOperGE : inOperLE);
    EmitJump(inJumpIfFalse, Numbered("@EndFor", n));
}

void TsxNXOPascalScript::ForStep(TNoTerminalNode* node) {
    PushStack(stContext, ParseFloatLiteral(node->StrToken()));
}

void TsxNXOPascalScript::AfterFor(TNoTerminalNode*) {
    const int n = FCurrentFor;
    DefineLabel(Numbered("@ForStep", n));
    const double step = PopStackAsFloat(stContext);
    if (step != std::floor(step)) {
        Emit(inPushDouble)->vDouble = step;
    } else {
        Emit(inPushInteger)->valueInt64 = static_cast<std::int64_t>(step);
    }
    const bool global = PopStackAsBoolean(stContext);
    const int index = PopStackAsInteger(stContext);
    const QString name = PopStackAsString(stContext);
    TSimplifiedCode* push = Emit(global ? inPushGlobalVar : inPushVar);
    push->vInteger = index;
    push->vString = name;
    Emit(inOperAdd);
    EmitJump(inJump, Numbered("@ForLoop", n));
    DefineLabel(Numbered("@EndFor", n));
    FCurrentLoop = TLoopStatement(PopStackAsInteger(stContext));
    FCurrentFor = PopStackAsInteger(stContext);
}

// ---------------------------------------------------------------- while

void TsxNXOPascalScript::BeforeWhile(TNoTerminalNode*) {
    PushStack(stContext, FCurrentWhile);
    PushStack(stContext, int(FCurrentLoop));
    FCurrentWhile = FWhileCount++;
    FCurrentLoop = lsWhile;
}

void TsxNXOPascalScript::BeforeWhileControl(TNoTerminalNode*) {
    DefineLabel(Numbered("@WhileLoop", FCurrentWhile));
}

void TsxNXOPascalScript::AfterWhileControl(TNoTerminalNode*) {
    EmitJump(inJumpIfFalse, Numbered("@EndWhile", FCurrentWhile));
}

void TsxNXOPascalScript::AfterWhile(TNoTerminalNode*) {
    EmitJump(inJump, Numbered("@WhileLoop", FCurrentWhile));
    DefineLabel(Numbered("@EndWhile", FCurrentWhile));
    FCurrentLoop = TLoopStatement(PopStackAsInteger(stContext));
    FCurrentWhile = PopStackAsInteger(stContext);
}

// ---------------------------------------------------------------- repeat

void TsxNXOPascalScript::BeforeRepeat(TNoTerminalNode*) {
    PushStack(stContext, FCurrentRepeat);
    PushStack(stContext, int(FCurrentLoop));
    FCurrentRepeat = ++FRepeatCount;
    FCurrentLoop = lsRepeat;
    DefineLabel(Numbered("@RepeatLoop", FCurrentRepeat));
}

void TsxNXOPascalScript::BeforeUntil(TNoTerminalNode*) {
    DefineLabel(Numbered("@RepeatTest", FCurrentRepeat));
}

void TsxNXOPascalScript::AfterUntil(TNoTerminalNode*) {
    EmitJump(inJumpIfFalse, Numbered("@RepeatLoop", FCurrentRepeat));
    DefineLabel(Numbered("@EndRepeat", FCurrentRepeat));
    FCurrentLoop = TLoopStatement(PopStackAsInteger(stContext));
    FCurrentRepeat = PopStackAsInteger(stContext);
}

// ---------------------------------------------------------------- case

void TsxNXOPascalScript::BeforeCase(TNoTerminalNode*) {
    PushStack(stContext, FCurrentCase);
    PushStack(stContext, FCaseVarIndex);
    FCurrentCase = ++FCaseCount;
}

void TsxNXOPascalScript::CaseSelector(TNoTerminalNode*) {
    TsxVariableInfo* v = DeclareHiddenVariable(Numbered("#Case", FCurrentCase));
    FCaseVarIndex = v ? v->VarIndex() : 0;
    EmitStoreVariable(v, false);
}

void TsxNXOPascalScript::BeforeCaseBranch(TNoTerminalNode*) {
    ++FCaseBranchLevel;
    DefineLabel(QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TsxNXOPascalScript::CaseTest(TNoTerminalNode* node) {
    // Values of one branch: any equal one goes to the branch's statement,
    // the last one unequal to the next branch.
    const TNoTerminalNode* branch = node->ParentNode();
    int i = 0;
    while (i < branch->Count() && branch->Items(i) != node) ++i;
    const bool more = i + 1 < branch->Count() && IsRule(branch->Items(i + 1), Rules().CaseTest);
    const QString varName = Numbered("#Case", FCurrentCase);
    if (more)
        EmitVarTest(FCaseVarIndex, varName,
                    QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel), 1);
    else
        EmitVarTest(FCaseVarIndex, varName,
                    QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel + 1), 0);
}

void TsxNXOPascalScript::BeforeCaseMatch(TNoTerminalNode*) {
    DefineLabel(QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TsxNXOPascalScript::AfterCaseMatch(TNoTerminalNode* node) {
    const TNoTerminalNode* branch = node->ParentNode();
    if (branch->Count() > 0 && IsRule(branch->Items(branch->Count() - 1), Rules().CaseBranch))
        EmitJump(inJump, Numbered("@EndCase", FCurrentCase));
}

void TsxNXOPascalScript::AfterCaseBranch(TNoTerminalNode*) {
    --FCaseBranchLevel;
}

void TsxNXOPascalScript::AfterCase(TNoTerminalNode*) {
    DefineLabel(Numbered("@EndCase", FCurrentCase));
    FCaseVarIndex = PopStackAsInteger(stContext);
    FCurrentCase = PopStackAsInteger(stContext);
}

// ---------------------------------------------------------------- try

void TsxNXOPascalScript::BeforeTry(TNoTerminalNode* node) {
    const bool except = node->Count() > 1 && IsRule(node->Items(1), Rules().Except);
    Emit(except ? inTryExcept : inTryFinally);
    // The handler part and the end are known only later.
    PushStack(stContext, CodeLine());
    PushStack(stContext, CodeLine());
}

void TsxNXOPascalScript::AfterTryStatements(TNoTerminalNode*) {
    if (TSimplifiedCode* c = InstructionAt(PopStackAsInteger(stContext))) c->vInteger = CodeLine() + 1;
}

void TsxNXOPascalScript::AfterTryUpshot(TNoTerminalNode*) {
    if (TSimplifiedCode* c = InstructionAt(PopStackAsInteger(stContext))) c->vInteger2 = CodeLine() + 1;
}

} // namespace kv
