// Statements: if, for, while, repeat, case, try. Each construct opens a
// record of what its handlers share before its parts are scanned and closes
// it after them; the handlers of its parts use the innermost record of its
// kind, so constructs nest.

#include "languages/base/nxo_pascal_script.h"

#include "engine/engine_errors.h"

#include <charconv>
#include <cmath>

namespace kv {

namespace {
// Label and variable names of words and numbers, built in one piece: the
// number formatting of QString::number and arg goes through the locale's,
// and a unit makes thousands of these names.
void AppendNumber(QString& text, int n) {
    char digits[12];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
    text += QLatin1StringView(digits, end.ptr - digits);
}

QString Numbered(const char* word, int n) {
    QString text;
    text.reserve(32);
    text += QLatin1StringView(word);
    AppendNumber(text, n);
    return text;
}

QString Numbered(const char* word, int n, const char* word2, int m) {
    QString text = Numbered(word, n);
    text += QLatin1StringView(word2);
    AppendNumber(text, m);
    return text;
}

// The innermost open construct of a kind. The tree nests the handlers of a
// construct's parts inside its own, so there always is one.
template <class T> T& Innermost(std::vector<T>& open) {
    if (open.empty()) RaiseInternalError(QStringLiteral("Statement part outside its statement"));
    return open.back();
}
} // namespace

// ---------------------------------------------------------------- if

void TsxNXOPascalScript::BeforeIf(TNoTerminalNode*) {
    FIfs.push_back({++FIfCount});
}

void TsxNXOPascalScript::BeforeThen(TNoTerminalNode* node) {
    const bool hasElse = node->ParentNode()->Count() == 3;
    EmitJump(inJumpIfFalse, Numbered(hasElse ? "@Else" : "@EndIf", Innermost(FIfs).Number));
}

void TsxNXOPascalScript::AfterThen(TNoTerminalNode* node) {
    if (node->ParentNode()->Count() == 3) EmitJump(inJump, Numbered("@EndIf", Innermost(FIfs).Number));
}

void TsxNXOPascalScript::BeforeElse(TNoTerminalNode*) {
    DefineLabel(Numbered("@Else", Innermost(FIfs).Number));
}

void TsxNXOPascalScript::AfterIf(TNoTerminalNode*) {
    DefineLabel(Numbered("@EndIf", Innermost(FIfs).Number));
    FIfs.pop_back();
}

// ---------------------------------------------------------------- for

void TsxNXOPascalScript::BeforeFor(TNoTerminalNode*) {
    TLoopContext loop;
    loop.Kind = lsFor;
    loop.Number = ++FForCount;
    FLoops.push_back(loop);
}

void TsxNXOPascalScript::ForHead(TNoTerminalNode* node, bool downward) {
    // The start and the end value are on the machine stack. The end value
    // is kept in a hidden variable, so it is evaluated once; the start value
    // and each stepped value reach the store below on the machine stack.
    TLoopContext& loop = Innermost(FLoops);
    const int n = loop.Number;
    TsxVariableInfo* stop = DeclareHiddenVariable(Numbered("#ForStop", n));
    EmitStoreVariable(stop, false);
    DefineLabel(Numbered("@ForLoop", n));
    loop.VarName = PopStackAsString(stIdentifierList);
    TsxVariableInfo* v = FindOrDeclareVariable(loop.VarName);
    loop.Global = v && v->Global;
    loop.VarIndex = v ? v->VarIndex() : 0;
    TSimplifiedCode* store = Emit(loop.Global                   ? inStoreGlobalVar
                                  : (v && v->Modifier == moVar) ? inStoreVarRef
                                                                : inStoreVar);
    store->vInteger = loop.VarIndex;
    store->vString = loop.VarName;
    TSimplifiedCode* push = Emit(loop.Global ? inPushGlobalVar : inPushVar);
    push->vInteger = loop.VarIndex;
    push->vString = loop.VarName;
    TSimplifiedCode* pushStop = Emit(inPushVar);
    pushStop->vInteger = stop ? stop->VarIndex() : 0;
    pushStop->vString = stop ? stop->VarName : QString();

    // The step clause is scanned after the head; its text tells the
    // direction of the test already.
    TNoTerminalNode* forNode = node->ParentNode();
    const int stepIndex = forNode->Nodes().IndexOf(Rules().Step);
    bool negative = downward;
    if (downward)
        loop.Step = -1;
    else if (stepIndex >= 0)
        negative = ParseFloatLiteral(forNode->Items(stepIndex)->StrToken()) < 0;
    Emit(negative ? inOperGE : inOperLE);
    EmitJump(inJumpIfFalse, Numbered("@EndFor", n));
}

void TsxNXOPascalScript::ForStep(TNoTerminalNode* node) {
    TLoopContext& loop = Innermost(FLoops);
    const QString text = node->StrToken();
    loop.Step = ParseFloatLiteral(text);
    // A whole number written without fraction or exponent keeps its exact
    // value, beyond what a double holds.
    bool whole = false;
    loop.WholeStep = text.toLongLong(&whole);
    loop.HasWholeStep = whole;
    // A loop that never advances would never end.
    if (loop.Step == 0) ErrorAtScan(QStringLiteral("FOR loop step cannot be zero"));
}

void TsxNXOPascalScript::AfterFor(TNoTerminalNode*) {
    const TLoopContext loop = Innermost(FLoops);
    FLoops.pop_back();
    DefineLabel(Numbered("@ForStep", loop.Number));
    // Steps with a fraction, and whole ones no 64-bit integer holds, are
    // added as doubles.
    constexpr double kInt64Bound = 9223372036854775808.0;
    if (loop.HasWholeStep)
        Emit(inPushInteger)->valueInt64 = loop.WholeStep;
    else if (loop.Step == std::floor(loop.Step) && loop.Step >= -kInt64Bound && loop.Step < kInt64Bound)
        Emit(inPushInteger)->valueInt64 = static_cast<std::int64_t>(loop.Step);
    else
        Emit(inPushDouble)->vDouble = loop.Step;
    TSimplifiedCode* push = Emit(loop.Global ? inPushGlobalVar : inPushVar);
    push->vInteger = loop.VarIndex;
    push->vString = loop.VarName;
    Emit(inOperAdd);
    EmitJump(inJump, Numbered("@ForLoop", loop.Number));
    DefineLabel(Numbered("@EndFor", loop.Number));
}

// ---------------------------------------------------------------- while

void TsxNXOPascalScript::BeforeWhile(TNoTerminalNode*) {
    TLoopContext loop;
    loop.Kind = lsWhile;
    loop.Number = FWhileCount++;
    FLoops.push_back(loop);
}

void TsxNXOPascalScript::BeforeWhileControl(TNoTerminalNode*) {
    DefineLabel(Numbered("@WhileLoop", Innermost(FLoops).Number));
}

void TsxNXOPascalScript::AfterWhileControl(TNoTerminalNode*) {
    EmitJump(inJumpIfFalse, Numbered("@EndWhile", Innermost(FLoops).Number));
}

void TsxNXOPascalScript::AfterWhile(TNoTerminalNode*) {
    const int n = Innermost(FLoops).Number;
    FLoops.pop_back();
    EmitJump(inJump, Numbered("@WhileLoop", n));
    DefineLabel(Numbered("@EndWhile", n));
}

// ---------------------------------------------------------------- repeat

void TsxNXOPascalScript::BeforeRepeat(TNoTerminalNode*) {
    TLoopContext loop;
    loop.Kind = lsRepeat;
    loop.Number = ++FRepeatCount;
    FLoops.push_back(loop);
    DefineLabel(Numbered("@RepeatLoop", loop.Number));
}

void TsxNXOPascalScript::BeforeUntil(TNoTerminalNode*) {
    DefineLabel(Numbered("@RepeatTest", Innermost(FLoops).Number));
}

void TsxNXOPascalScript::AfterUntil(TNoTerminalNode*) {
    CloseRepeat(inJumpIfFalse);
}

void TsxNXOPascalScript::CloseRepeat(TInstruction jumpBack) {
    const int n = Innermost(FLoops).Number;
    FLoops.pop_back();
    EmitJump(jumpBack, Numbered("@RepeatLoop", n));
    DefineLabel(Numbered("@EndRepeat", n));
}

// ---------------------------------------------------------------- case

void TsxNXOPascalScript::BeforeCase(TNoTerminalNode*) {
    FCases.push_back({++FCaseCount, 0});
}

void TsxNXOPascalScript::CaseSelector(TNoTerminalNode*) {
    TCaseContext& c = Innermost(FCases);
    TsxVariableInfo* v = DeclareHiddenVariable(Numbered("#Case", c.Number));
    c.VarIndex = v ? v->VarIndex() : 0;
    EmitStoreVariable(v, false);
}

void TsxNXOPascalScript::BeforeCaseBranch(TNoTerminalNode*) {
    ++FCaseBranchLevel;
    DefineLabel(Numbered("@Case", Innermost(FCases).Number, "Branch", FCaseBranchLevel));
}

void TsxNXOPascalScript::CaseTest(TNoTerminalNode* node) {
    // Values of one branch: any equal one goes to the branch's statement,
    // the last one unequal to the next branch.
    const TCaseContext& c = Innermost(FCases);
    const TNoTerminalNode* branch = node->ParentNode();
    int i = 0;
    while (i < branch->Count() && branch->Items(i) != node) ++i;
    const bool more = i + 1 < branch->Count() && IsRule(branch->Items(i + 1), Rules().CaseTest);
    const QString varName = Numbered("#Case", c.Number);
    if (more)
        EmitVarTest(c.VarIndex, varName, Numbered("@Case", c.Number, "Match", FCaseBranchLevel), 1);
    else
        EmitVarTest(c.VarIndex, varName, Numbered("@Case", c.Number, "Branch", FCaseBranchLevel + 1), 0);
}

void TsxNXOPascalScript::BeforeCaseMatch(TNoTerminalNode*) {
    DefineLabel(Numbered("@Case", Innermost(FCases).Number, "Match", FCaseBranchLevel));
}

void TsxNXOPascalScript::AfterCaseMatch(TNoTerminalNode* node) {
    const TNoTerminalNode* branch = node->ParentNode();
    if (branch->Count() > 0 && IsRule(branch->Items(branch->Count() - 1), Rules().CaseBranch))
        EmitJump(inJump, Numbered("@EndCase", Innermost(FCases).Number));
}

void TsxNXOPascalScript::AfterCaseBranch(TNoTerminalNode*) {
    --FCaseBranchLevel;
}

void TsxNXOPascalScript::AfterCase(TNoTerminalNode*) {
    DefineLabel(Numbered("@EndCase", Innermost(FCases).Number));
    FCases.pop_back();
}

// ---------------------------------------------------------------- try

void TsxNXOPascalScript::BeforeTry(TNoTerminalNode* node) {
    const bool except = node->Count() > 1 && IsRule(node->Items(1), Rules().Except);
    Emit(except ? inTryExcept : inTryFinally);
    FTries.push_back({CodeLine()});
}

void TsxNXOPascalScript::AfterTryStatements(TNoTerminalNode*) {
    // The handler part starts at the next instruction.
    if (TSimplifiedCode* c = InstructionAt(Innermost(FTries).Instruction)) c->vInteger = CodeLine() + 1;
}

void TsxNXOPascalScript::AfterTryUpshot(TNoTerminalNode*) {
    // The statement ends here.
    if (TSimplifiedCode* c = InstructionAt(Innermost(FTries).Instruction)) c->vInteger2 = CodeLine() + 1;
    FTries.pop_back();
}

} // namespace kv
