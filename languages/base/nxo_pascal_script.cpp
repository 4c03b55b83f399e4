/*
 * Configures a parser for a Pascal-like script language from a language profile and turns its
 * parse tree into calls on this object's compile handlers. The constructor loads the grammar
 * first, then binds handlers to the grammar's rules, then sets string and comment delimiters.
 * During a scan those handlers share the counters, stacks and pooled lists that Clear resets
 * between runs. The helpers at the end support them by emitting instructions with a source
 * position, building labels and recycling argument lists.
 */
#include "languages/base/nxo_pascal_script.h"

#include "engine/engine_errors.h"

namespace kv {

TsxNXOPascalScript::TsxNXOPascalScript(TsxCustomScripter* scripter)
    : TsxNXOPascalScript(scripter, NXOPascalProfile()) {}

// The profile is kept by address, not copied, because WatchScriptText reads it later. It must
// therefore outlive this object.
TsxNXOPascalScript::TsxNXOPascalScript(TsxCustomScripter* scripter, const TsxLanguageProfile& profile)
    : TsxScript(scripter, profile.RefactorClass), FProfile(&profile) {
    // The grammar has to be in place before AttachHandlers, which looks rules up in the parser and
    // silently passes over those it can't find.
    FParser->SetGrammarText(profile.Grammar);
    AttachHandlers();
    FParser->SetStringDelimitter(profile.StringDelimiter);
    // Braces are program text here: the parser's default pair goes.
    TSyntaxComments& comments = FParser->Comments();
    comments.Clear();
    for (const TsxCommentPair& pair : profile.Comments) comments.Add(pair.Open, pair.Close, pair.PriorDelims);
    FParser->SetOnExtractRemark([this](TsxSyntaxParser* parser, int startPos, int finalPos) {
        ExtractRemark(parser, startPos, finalPos);
    });
}

TsxNXOPascalScript::~TsxNXOPascalScript() = default;

TsxScript* TsxNXOPascalScript::Create(TsxCustomScripter* scripter) {
    return new TsxNXOPascalScript(scripter);
}

TsxScript* CreateNXOPascalScript(TsxCustomScripter* scripter) {
    return TsxNXOPascalScript::Create(scripter);
}

// Handlers run in two phases: the first callback given for a rule is the "before" one, the second
// the "after" one. A null means the rule does nothing in that phase. The callbacks hold this
// object's address, so they are usable only while it lives.
void TsxNXOPascalScript::AttachHandlers() {
    const TsxRuleMap& r = Rules();
    TNoTerminals& rules = FParser->NoTerminals();
    using Node = TNoTerminalNode*;
    // A rule that the loaded grammar lacks is skipped without an error, so one table can serve
    // grammars that leave constructs out. A mistyped or missing rule number is equally silent.
    auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
        if (TNoTerminal* nt = rules.Find(rule))
            nt->AssignNodeScanningEvents(std::move(before), std::move(after));
    };
    // Adapts a member function pointer to the parser's callback type. The inner lambda copies the
    // pointer instead of referring to it, since the callback is used long after this function has
    // returned.
    auto before = [this](void (TsxNXOPascalScript::*handler)(Node)) -> TNodeScanProc {
        return [this, handler](Node n) { (this->*handler)(n); };
    };
    // The same adapter under a second name, for readability only. The argument position in the
    // call to on() decides the phase.
    auto after = before;

    on(r.GlobalDecl, before(&TsxNXOPascalScript::GlobalDeclaration), nullptr);
    on(r.Main, before(&TsxNXOPascalScript::BeforeMain), after(&TsxNXOPascalScript::EndRoutine));
    // Both import forms share one handler, and the flag tells it which rule matched.
    on(r.Uses, nullptr, [this](Node n) { UsesClause(n, true); });
    on(r.Imports, nullptr, [this](Node n) { UsesClause(n, false); });
    on(r.Subroutine, before(&TsxNXOPascalScript::BeforeSubroutine), after(&TsxNXOPascalScript::EndRoutine));
    on(r.External, nullptr, after(&TsxNXOPascalScript::ExternalDeclaration));
    on(r.InputArgs, nullptr, after(&TsxNXOPascalScript::InputArguments));
    on(r.ConstExpr, nullptr, after(&TsxNXOPascalScript::ConstantDeclaration));
    on(r.VarList, nullptr, after(&TsxNXOPascalScript::VariableList));
    on(r.Statement, nullptr, nullptr);
    on(r.Block, nullptr, nullptr);
    // The next four rules resolve a name the same way and differ only in the access passed on:
    // execute, take the address, read or write.
    on(
        r.CallCode, [this](Node n) { ResolveName(n, doExec); }, nullptr);
    on(
        r.CallPtrCode, [this](Node n) { ResolveName(n, doAddr); }, nullptr);
    on(
        r.DataValCode, [this](Node n) { ResolveName(n, doRead); }, nullptr);
    on(
        r.DataRefCode, [this](Node n) { ResolveName(n, doWrite); }, nullptr);
    on(r.ArgList, before(&TsxNXOPascalScript::BeforeArgList), after(&TsxNXOPascalScript::AfterArgList));
    on(r.Indexing, before(&TsxNXOPascalScript::BeforeIndexing), after(&TsxNXOPascalScript::AfterIndexing));
    on(r.Assign, nullptr, nullptr);
    on(r.For, before(&TsxNXOPascalScript::BeforeFor), after(&TsxNXOPascalScript::AfterFor));
    // The flag is true for the downto form, so a single handler covers both loop directions.
    on(r.ForControl, nullptr, [this](Node n) { ForHead(n, false); });
    on(r.ForDowntoControl, nullptr, [this](Node n) { ForHead(n, true); });
    on(r.Step, nullptr, after(&TsxNXOPascalScript::ForStep));
    on(r.While, before(&TsxNXOPascalScript::BeforeWhile), after(&TsxNXOPascalScript::AfterWhile));
    on(r.WhileControl, before(&TsxNXOPascalScript::BeforeWhileControl),
       after(&TsxNXOPascalScript::AfterWhileControl));
    on(r.Repeat, before(&TsxNXOPascalScript::BeforeRepeat), nullptr);
    on(r.Until, before(&TsxNXOPascalScript::BeforeUntil), after(&TsxNXOPascalScript::AfterUntil));
    on(r.If, before(&TsxNXOPascalScript::BeforeIf), after(&TsxNXOPascalScript::AfterIf));
    on(r.Then, before(&TsxNXOPascalScript::BeforeThen), after(&TsxNXOPascalScript::AfterThen));
    on(r.Else, before(&TsxNXOPascalScript::BeforeElse), nullptr);
    on(r.Expression, before(&TsxNXOPascalScript::BeforeExpression),
       after(&TsxNXOPascalScript::AfterExpression));
    on(r.Operator, nullptr, after(&TsxNXOPascalScript::BinaryOperator));
    on(r.Unary, nullptr, after(&TsxNXOPascalScript::UnaryOperator));
    on(r.Label, nullptr, after(&TsxNXOPascalScript::RoutineName));
    on(r.Id, nullptr, after(&TsxNXOPascalScript::Identifier));
    on(r.Real, nullptr, after(&TsxNXOPascalScript::RealLiteral));
    on(r.Hex, nullptr, after(&TsxNXOPascalScript::HexLiteral));
    on(r.String, nullptr, after(&TsxNXOPascalScript::StringLiteral));
    on(r.Vector, nullptr, after(&TsxNXOPascalScript::VectorLiteral));
    on(r.Try, before(&TsxNXOPascalScript::BeforeTry), nullptr);
    on(r.TryStatements, nullptr, after(&TsxNXOPascalScript::AfterTryStatements));
    on(r.TryUpshot, nullptr, after(&TsxNXOPascalScript::AfterTryUpshot));
    on(r.Case, before(&TsxNXOPascalScript::BeforeCase), after(&TsxNXOPascalScript::AfterCase));
    on(r.CaseExpr, nullptr, after(&TsxNXOPascalScript::CaseSelector));
    on(r.CaseBranch, before(&TsxNXOPascalScript::BeforeCaseBranch),
       after(&TsxNXOPascalScript::AfterCaseBranch));
    on(r.CaseTest, nullptr, after(&TsxNXOPascalScript::CaseTest));
    on(r.CaseMatch, before(&TsxNXOPascalScript::BeforeCaseMatch), after(&TsxNXOPascalScript::AfterCaseMatch));
    on(r.With, nullptr, after(&TsxNXOPascalScript::AfterWith));
    on(r.WithObj, nullptr, after(&TsxNXOPascalScript::WithObject));
    on(r.AsClass, nullptr, after(&TsxNXOPascalScript::AsClass));

    // Unlike the scan callbacks, this one returns a verdict on whether the name may match. Making
    // it look further out than the grandparent would invalidate the remembered matches enabled
    // below.
    if (TNoTerminal* id = rules.Find(r.Id))
        id->SetOnAcceptNode([this](Node n) { return AcceptIdentifier(n); });

    // Statements, blocks, expressions and routines fail or succeed on their
    // own text: the only accept handler inside them looks at a name's parent
    // and grandparent, which lie inside the rule's node (for a function's
    // result type the grandparent is always the program). Their matches
    // may be remembered, which keeps backtracking over long statement lists
    // cheap (a statement that begins with "repeat" is tried as a repeat
    // loop that takes every statement after it).
    for (int rule :
         {r.Main,         r.Subroutine, r.Statement, r.Block,     r.Assign,        r.For,       r.While,
          r.WhileControl, r.Repeat,     r.Until,     r.If,        r.Then,          r.Else,      r.Expression,
          r.Vector,       r.ArgList,    r.Indexing,  r.Try,       r.TryStatements, r.TryUpshot, r.Case,
          r.CaseExpr,     r.CaseBranch, r.CaseTest,  r.CaseMatch, r.With,          r.WithObj})
        if (TNoTerminal* nt = rules.Find(rule)) nt->SetContextFree(true);
}

// Returns the compiler to its starting state so that nothing from an earlier script, such as an
// unfinished loop or try after an error, leaks into the next. New per-compilation fields need a
// reset here too.
void TsxNXOPascalScript::Clear() {
    TsxScript::Clear();
    const int init = CounterInit();
    FForCount = FWhileCount = FRepeatCount = FIfCount = FCaseCount = init;
    FCaseBranchLevel = init;
    FWithCount = FCurrentWith = init;
    FOperatorCount = init;
    FIfs.clear();
    FLoops.clear();
    FCases.clear();
    FTries.clear();
    FPendingOperators.clear();
    FExpressionStarts.clear();
    FThereIsAnySubrot = false;
    FCurrentClass = nullptr;
    FIsClassReference = false;
    FByRefArgMask.Clear();
    FLastByRefArgMask.Clear();
    // This destroys the pooled lists, so the free list and the two current pointers must be
    // emptied along with it. Otherwise NewPushVarList could hand out a destroyed list.
    FPushVarListObjects.clear();
    FFreePushVarLists.clear();
    FPushVarList = FLastPushVarList = nullptr;
    FArgListContexts.clear();
    FIndexingContexts.clear();
    FWithVariables.clear();
    // Minus one is no valid text offset, so it stands for no directive seen yet.
    FLastDirectiveStart = FLastDirectiveFinal = -1;
}

// The three-argument form of arg substitutes in a single pass, so a sequence like %1 inside the
// watched expression stays as typed. Chained arg calls would expand it.
QString TsxNXOPascalScript::WatchScriptText(const QString& name, const QString& expression) const {
    return FProfile->WatchScriptFormat.arg(name, name, expression);
}

// ---------------------------------------------------------------- helpers

void TsxNXOPascalScript::TArgMask::Set(int index) {
    // Must come before the cast, which would turn a negative index into an enormous word number.
    if (index < 0) return;
    // Index 37, for example, lands in word 1, bit 5, and an empty mask grows to two words.
    const std::size_t word = std::size_t(index) / 32;
    if (FWords.size() <= word) FWords.resize(word + 1, 0);
    FWords[word] |= 1u << (index % 32);
}

// Indexes past the stored words read as not set, because Set grows the mask only as far as needed.
// With only 37 set, index 70 asks for word 2 of two and yields false.
bool TsxNXOPascalScript::TArgMask::Test(int index) const {
    if (index < 0) return false;
    const std::size_t word = std::size_t(index) / 32;
    return word < FWords.size() && ((FWords[word] >> (index % 32)) & 1u);
}

// A negative rule number matches no node, so a rule absent from the map can be tested without a
// separate check.
bool TsxNXOPascalScript::IsRule(const TNoTerminalNode* node, int rule) {
    return node && rule >= 0 && node->NoTerminalIndex() == rule;
}

TSimplifiedCode* TsxNXOPascalScript::Emit(TInstruction opcode) {
    TSimplifiedCode* c = EmitInstruction(opcode);
    c->vDebugInfo = CurrentPosition();
    return c;
}

// ReferenceLabel receives the label name but not the instruction, so keep the two calls adjacent,
// with nothing emitted between them.
TSimplifiedCode* TsxNXOPascalScript::EmitJump(TInstruction opcode, const QString& label) {
    TSimplifiedCode* c = Emit(opcode);
    ReferenceLabel(label);
    return c;
}

void TsxNXOPascalScript::ErrorAtScan(const QString& message) {
    CompileErrorAt(message, CurrentPosition());
}

int TsxNXOPascalScript::RoutineIndex(const TsxRoutineInfo* routine) const {
    const TsxRoutinesInfo& routines = ScriptInfo()->Routines();
    // The slot is compared by address as well as by number, so a routine that isn't registered in
    // this script yields -1 even if its index is in range. The bounds test must precede the Items
    // call.
    if (!routine || routine->Index() >= routines.Count() || routines.Items(routine->Index()) != routine)
        return -1;
    return routine->Index();
}

// Index 3 gives "@EndSub3". A null or unregistered routine gives "@EndSub-1", so all such routines
// share one label.
QString TsxNXOPascalScript::EndSubLabel(const TsxRoutineInfo* routine) const {
    return QStringLiteral("@EndSub") + QString::number(RoutineIndex(routine));
}

TsxVariableInfo* TsxNXOPascalScript::DeclareHiddenVariable(const QString& name) {
    return DeclareScriptVariable(name, -1, moNone, false);
}

// Reuses the most recently released list, or creates one if none is free. FPushVarListObjects
// keeps ownership in either case, so callers return lists through ReleasePushVarList and never
// delete them.
TsxNXOPascalScript::TPushVarList* TsxNXOPascalScript::NewPushVarList() {
    if (!FFreePushVarLists.empty()) {
        TPushVarList* list = FFreePushVarLists.back();
        FFreePushVarLists.pop_back();
        return list;
    }
    FPushVarListObjects.push_back(std::make_unique<TPushVarList>());
    return FPushVarListObjects.back().get();
}

// Emptying the list here is what lets NewPushVarList return it unchecked. Release each list once:
// a second release would queue it twice and give two users the same list.
void TsxNXOPascalScript::ReleasePushVarList(TPushVarList* list) {
    if (!list) return;
    list->clear();
    FFreePushVarLists.push_back(list);
}

} // namespace kv
