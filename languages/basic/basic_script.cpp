/*
 * Compiles Basic units by laying Basic's own rules over the Base Language compiler. A profile
 * built once describes the words, operators and rule numbers; the shared constructor attaches its
 * handlers from it, and AttachBasicHandlers then replaces or adds those where Basic differs. While
 * the parsed tree is scanned, handlers run before and after a node's parts and emit instructions,
 * passing identifiers on a compile-time stack and values on the machine stack. Each handler must
 * therefore take off what its parts left there. Loops and ifs share the base class's records of
 * open constructs, so a handler that opens one needs its closing partner.
 */
#include "languages/basic/basic_script.h"

#include "engine/engine_errors.h"
#include "languages/basic/basic_grammar.h"
#include "languages/basic/basic_refactor.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

namespace kv {

namespace {

// Rules of the Basic grammar that only Basic's own handlers know.
enum TBasicRule : int {
    // These numbers are compared with NoTerminalIndex and used to look rules up in the parser, so
    // they must follow the grammar's numbering. A rule inserted in the grammar shifts the later
    // numbers here and the plain ones in MakeBasicProfile.
    brProgram = 0,
    brMain = 1,
    brSubroutine = 4,
    brFunction = 5,
    brSubVisibility = 6,
    brExternal = 7,
    brFileName = 8,
    brExternalName = 9,
    brCallingConvention = 10,
    brInputArgs = 11,
    brForward = 12,
    brByRef = 13,
    brByVal = 14,
    brArgType = 15,
    brVarDecl = 16,
    brConstDecl = 17,
    brVarList = 18,
    brGlobalVisibility = 20,
    brNewCallCode = 29,
    brTestLoop = 38,
    brTestLoopExpr = 39,
    brLoopTestExpr = 41,
    brUntil = 43,
    brWhileEnd = 44,
    brIf = 46,
    brThen = 47,
    brThenSingle = 48,
    brElseIf = 49,
    brElse = 50,
    brElseSingle = 51,
    brLabel = 55,
    brId = 56,
    brReal = 57,
    brExitSub = 74,
    brExitFunction = 75,
    brExitDo = 76,
    brExitFor = 77,
    brReturn = 78,
};

TsxLanguageProfile MakeBasicProfile() {
    TsxLanguageProfile p;
    p.Grammar = QString::fromUtf16(kBasicGrammar);
    p.RuleCount = kBasicRuleCount;
    // The rules whose Base Language handlers Basic uses as they are, or
    // that those handlers look for among a node's children.
    TsxRuleMap& r = p.Rules;
    r.Program = brProgram;
    r.Main = brMain;
    r.Uses = 2;
    r.Imports = 3;
    r.Subroutine = brSubroutine;
    r.External = brExternal;
    r.FileName = brFileName;
    r.CallingConvention = brCallingConvention;
    r.InputArgs = brInputArgs;
    r.Forward = brForward;
    r.ByRef = brByRef;
    r.ByVal = brByVal;
    // One rule covers the type of an argument, of a variable list and of a function's result.
    r.ResultType = brArgType;
    r.VarDecl = brVarDecl;
    r.ConstDecl = brConstDecl;
    r.VarList = brVarList;
    r.Statement = 21;
    r.Call = 22;
    r.CallCode = 23;
    r.DataVal = 24;
    r.DataValCode = 25;
    r.DataRef = 26;
    r.DataRefCode = 27;
    r.NewCall = 28;
    r.ArgList = 30;
    r.Indexing = 31;
    r.Assign = 32;
    r.PushOutput = 33;
    r.For = 34;
    r.ForControl = 35;
    r.Step = 36;
    // A do loop tested at its top compiles as a while loop. The separate rule brWhileEnd gets the
    // same opening and closing handlers in AttachBasicHandlers.
    r.While = brTestLoop;
    r.Repeat = 40;
    r.Until = brLoopTestExpr;
    r.WhileControl = 45;
    r.If = brIf;
    r.Then = brThen;
    r.Else = brElse;
    r.Expression = 52;
    r.Operator = 53;
    r.Unary = 54;
    r.Label = brLabel;
    r.Id = brId;
    r.Real = brReal;
    r.Hex = 58;
    r.Frac = 59;
    r.Exp = 60;
    r.String = 61;
    r.Vector = 62;
    r.Try = 63;
    r.Finally = 64;
    r.Except = 65;
    r.TryStatements = 66;
    r.TryUpshot = 67;
    r.Case = 68;
    r.CaseExpr = 69;
    r.CaseBranch = 70;
    r.CaseTest = 71;
    r.CaseMatch = 72;
    r.With = 79;
    r.WithObj = 80;

    p.StringDelimiter = QLatin1Char('"');
    // REM and "#" open a comment only where a word could begin.
    const QString wordStart = QStringLiteral(" :\r\n");
    // An entry holds the opening text, the closing text and the characters one of which must stand
    // before the opening; an empty third text sets no such condition. So "REM " at the end of a
    // longer word opens nothing, while a single quote opens a comment right after a word. The "#"
    // entry also brings the #FORM and #CLASS lines to BasicRemark.
    p.Comments = {{QStringLiteral("'"), QStringLiteral("\r"), QString()},
                  {QStringLiteral("REM "), QStringLiteral("\r"), wordStart},
                  {QStringLiteral("#"), QStringLiteral("\r"), wordStart}};
    p.ReservedWords = QStringList{
        QStringLiteral("sub"),      QStringLiteral("uses"),   QStringLiteral("imports"),
        QStringLiteral("function"), QStringLiteral("end"),    QStringLiteral("if"),
        QStringLiteral("then"),     QStringLiteral("else"),   QStringLiteral("elseif"),
        QStringLiteral("do"),       QStringLiteral("loop"),   QStringLiteral("until"),
        QStringLiteral("for"),      QStringLiteral("to"),     QStringLiteral("while"),
        QStringLiteral("step"),     QStringLiteral("next"),   QStringLiteral("select"),
        QStringLiteral("case"),     QStringLiteral("with"),   QStringLiteral("dim"),
        QStringLiteral("const"),    QStringLiteral("public"), QStringLiteral("private"),
        QStringLiteral("not"),      QStringLiteral("and"),    QStringLiteral("or"),
        QStringLiteral("xor"),      QStringLiteral("div"),    QStringLiteral("mod"),
        QStringLiteral("shl"),      QStringLiteral("shr"),    QStringLiteral("exit"),
        QStringLiteral("try"),      QStringLiteral("except"), QStringLiteral("catch"),
        QStringLiteral("finally"),  QStringLiteral("return"), QStringLiteral("as"),
        QStringLiteral("forward"),
    };
    // The set is a copy of the list as it stands here, so words have to be added to the list above
    // this line to be in both.
    p.ReservedWordSet = QSet<QString>(p.ReservedWords.begin(), p.ReservedWords.end());
    // The Base Language's table and precedences, with "&" as concatenation.
    p.Operators = NXOPascalProfile().Operators;
    // The table is a copy, so the Base Language keeps its own text for concatenation. Only the
    // text changes; instruction and precedence stay as they were.
    for (TsxOperatorEntry& e : p.Operators)
        if (e.Instruction == inOperConcat) e.Text = QStringLiteral("&");
    p.SpecialValues = {{QStringLiteral("TRUE"), 0},
                       {QStringLiteral("FALSE"), 1},
                       {QStringLiteral("NULL"), 2},
                       {QStringLiteral("EMPTY"), 3},
                       {QStringLiteral("NOTHING"), 4}};
    // A function's value is the local named after it; the main code's is Main.
    p.MainResultName = QStringLiteral("Main");
    p.HexPrefix = QStringLiteral("0x");
    p.WithObjectRequiredMessage = QStringLiteral("Object or variable required in \"with\" clause");
    p.PropertyNotReadableMessage = QStringLiteral("Property '%1' cannot be readed");
    p.WatchScriptFormat = QStringLiteral("SUB ____Dummy____ END SUB\r\nDIM %1\r\n%2 = %3");
    p.RefactorClass = &TsxBasicRefactor::Create;
    return p;
}

// Looks at direct children only, and ignores case and surrounding blanks, so " Private " matches
// "private". A node without such a child gives false, which callers treat as the public default.
bool HasWord(const TNoTerminalNode* node, int rule, const char* word) {
    for (const TNoTerminalNode* child : node->Nodes())
        if (child->NoTerminalIndex() == rule && SameText(Trim(child->StrToken()), QLatin1String(word)))
            return true;
    return false;
}

// Gives the first direct child of the rule, or null when an optional part was not written, so
// callers test the result before using it. The node still belongs to the tree.
TNoTerminalNode* ChildOf(const TNoTerminalNode* node, int rule) {
    for (TNoTerminalNode* child : node->Nodes())
        if (child->NoTerminalIndex() == rule) return child;
    return nullptr;
}

} // namespace

const TsxLanguageProfile& BasicProfile() {
    // Built on the first call and kept until the program ends. Scripts hold a pointer to their
    // profile, so it has to outlive them all.
    static const TsxLanguageProfile profile = MakeBasicProfile();
    return profile;
}

TsxBasicScript::TsxBasicScript(TsxCustomScripter* scripter) : TsxNXOPascalScript(scripter, BasicProfile()) {
    // Must follow the base constructor, which attaches the shared handlers: in the other order
    // those would overwrite Basic's.
    AttachBasicHandlers();
    FParser->SetOnExtractRemark([this](TsxSyntaxParser* parser, int startPos, int finalPos) {
        BasicRemark(parser, startPos, finalPos);
    });
}

TsxScript* TsxBasicScript::Create(TsxCustomScripter* scripter) {
    return new TsxBasicScript(scripter);
}

void TsxBasicScript::Clear() {
    TsxNXOPascalScript::Clear();
    // The pointer refers to an instruction of the compilation being cleared. Resetting it keeps
    // AfterProgram from writing through a stale pointer.
    FGlobalPrepare = nullptr;
}

void TsxBasicScript::AttachBasicHandlers() {
    // The shared constructor attached the Base Language's handlers by the
    // profile's rule map; these replace or add to them.
    TNoTerminals& rules = FParser->NoTerminals();
    using Node = TNoTerminalNode*;
    // A number the grammar does not have is passed over without an error, so a wrong rule number
    // shows only as a construct whose handler never runs.
    auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
        if (TNoTerminal* nt = rules.Find(rule))
            nt->AssignNodeScanningEvents(std::move(before), std::move(after));
    };
    auto handler = [this](void (TsxBasicScript::*method)(Node)) -> TNodeScanProc {
        return [this, method](Node n) { (this->*method)(n); };
    };
    // The inherited handlers are protected, so their addresses have to be taken through
    // TsxBasicScript. The type of such a pointer still names the base class, as this parameter
    // does.
    auto shared = [this](void (TsxNXOPascalScript::*method)(Node)) -> TNodeScanProc {
        return [this, method](Node n) { (this->*method)(n); };
    };

    on(brProgram, handler(&TsxBasicScript::BeforeProgram), handler(&TsxBasicScript::AfterProgram));
    // Functions have a rule of their own but open and close like subs; BasicRoutineName tells the
    // two apart by the rule of the parent node.
    on(brFunction, shared(&TsxBasicScript::BeforeSubroutine), shared(&TsxBasicScript::EndRoutine));
    on(brExternal, nullptr, handler(&TsxBasicScript::BasicExternal));
    on(brInputArgs, nullptr, handler(&TsxBasicScript::BasicInputArguments));
    // The declarations of one list take its initializer's value: each list
    // stores as soon as its value is computed.
    on(brVarList, nullptr, handler(&TsxBasicScript::BasicVariableList));
    on(brConstDecl, nullptr, handler(&TsxBasicScript::BasicConstant));
    on(
        brNewCallCode, [this](Node n) { ResolveName(n, doRead); }, nullptr);
    // The loop label goes in before the condition, so every round evaluates it again; the jump out
    // can only follow once its value is on the machine stack.
    on(brTestLoopExpr, shared(&TsxBasicScript::BeforeWhileControl),
       handler(&TsxBasicScript::AfterTestLoopCondition));
    on(brLoopTestExpr, shared(&TsxBasicScript::BeforeUntil),
       handler(&TsxBasicScript::AfterLoopTestCondition));
    on(brWhileEnd, shared(&TsxBasicScript::BeforeWhile), shared(&TsxBasicScript::AfterWhile));
    // BeforeThen and AfterThen take an if node with three children to have an else part, so the
    // single-line form depends on the same shape: condition, then, else.
    on(brThenSingle, shared(&TsxBasicScript::BeforeThen), shared(&TsxBasicScript::AfterThen));
    // BeforeElseIf opens an if record and AfterIf closes it, so the two must stay paired or later
    // labels would take the wrong number.
    on(brElseIf, handler(&TsxBasicScript::BeforeElseIf), shared(&TsxBasicScript::AfterIf));
    on(brElseSingle, shared(&TsxBasicScript::BeforeElse), nullptr);
    on(brLabel, nullptr, handler(&TsxBasicScript::BasicRoutineName));
    on(brReal, nullptr, handler(&TsxBasicScript::BasicRealLiteral));
    on(brExitSub, nullptr, [this](Node n) { ExitRoutine(n, false); });
    on(brExitFunction, nullptr, [this](Node n) { ExitRoutine(n, true); });
    on(brExitDo, nullptr, [this](Node n) { ExitLoop(n, lsWhile); });
    on(brExitFor, nullptr, [this](Node n) { ExitLoop(n, lsFor); });
    on(brReturn, nullptr, handler(&TsxBasicScript::Return));

    // As for the shared rules: statement lists whose matches may be
    // remembered while the matcher backtracks.
    for (int rule : {brFunction, brWhileEnd, brTestLoopExpr, brThenSingle, brElseIf, brElseSingle})
        if (TNoTerminal* nt = rules.Find(rule)) nt->SetContextFree(true);
}

// ---------------------------------------------------------------- unit and routines

void TsxBasicScript::BeforeProgram(TNoTerminalNode* node) {
    // The number of globals is known only after the whole unit is scanned, so the instruction
    // starts with 0 and AfterProgram fills in the count. EmitInstruction is used directly, and the
    // source position is set by hand to the start of the program node.
    FGlobalPrepare = EmitInstruction(inGlobalPrepare);
    FGlobalPrepare->vInteger = 0;
    FGlobalPrepare->vDebugInfo = node->InputInitialPos();
}

void TsxBasicScript::AfterProgram(TNoTerminalNode*) {
    if (FGlobalPrepare) FGlobalPrepare->vInteger = ScriptInfo()->Globals().Count();
}

void TsxBasicScript::BasicRoutineName(TNoTerminalNode* node) {
    // The routine's name was left on the identifier stack by its own node and has to come off even
    // though the label node is passed on as well.
    const QString name = PopStackAsString(stIdentifierList);
    TNoTerminalNode* routineNode = node->ParentNode();
    const bool isPrivate = routineNode && HasWord(routineNode, brSubVisibility, "private");
    DeclareRoutine(name, node, routineNode, IsRule(routineNode, brFunction),
                   isPrivate ? rvPrivate : rvPublic);
}

void TsxBasicScript::BasicInputArguments(TNoTerminalNode* node) {
    TsxRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    // Counts accepted arguments only, so positions run from 0 without gaps whatever other nodes
    // lie between. For "A AS Integer, BYREF C", A gets 0 and moNone, C gets 1 and moVar.
    int argIndex = 0;
    for (TNoTerminalNode* argument : node->Nodes()) {
        const bool byRef = IsRule(argument, brByRef);
        if (!byRef && !IsRule(argument, brByVal)) continue;
        TNoTerminalNode* nameNode = ChildOf(argument, brId);
        if (!nameNode) continue;
        TsxVariableInfo* v = routine->DeclareVariable(nameNode->StrToken(), nameNode->InputInitialPos(),
                                                      argIndex, byRef ? moVar : moNone);
        if (const TNoTerminalNode* typeNode = ChildOf(argument, brArgType)) {
            v->TypeDecl = typeNode->StrToken();
            v->SetTypeFromString(v->TypeDecl);
        }
        // The name was read from its node, but scanning it also pushed it on the identifier stack.
        // One pop per argument keeps that stack level for whatever follows; the popped text itself
        // is not used.
        PopStack(stIdentifierList);
        ++argIndex;
    }
    // Comes after the loop because the comparison with a forward prototype needs the complete
    // argument list.
    FinishArguments(routine);
}

void TsxBasicScript::BasicExternal(TNoTerminalNode* node) {
    TsxRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    // Defaults go in first and the clauses overwrite them: a declaration with neither a convention
    // nor an external name is bound as stdcall under the routine's own name. FinishExternal comes
    // last since it needs the library, name and convention settled.
    routine->CallingConvention = ccStdCall;
    routine->ExternalName = routine->Name;
    for (const TNoTerminalNode* child : node->Nodes()) {
        if (IsRule(child, brFileName))
            routine->ExternalDll = DecodeStringLiteral(child->StrToken(), Profile().StringDelimiter);
        else if (IsRule(child, brExternalName))
            routine->ExternalName = DecodeStringLiteral(child->StrToken(), Profile().StringDelimiter);
        else if (IsRule(child, brCallingConvention))
            routine->CallingConvention = CallingConventionNamed(child->StrToken(), ccStdCall);
    }
    FinishExternal(routine);
}

// ---------------------------------------------------------------- declarations

void TsxBasicScript::BasicVariableList(TNoTerminalNode* node) {
    // dim and public declare public variables, private private ones; a
    // declaration before the routines has no routine and declares globals.
    const TNoTerminalNode* declaration = node->ParentNode();
    const bool isPrivate = declaration && HasWord(declaration, brGlobalVisibility, "private");
    const TNoTerminalNode* typeNode = ChildOf(node, brArgType);
    const bool initialized = ChildOf(node, Rules().Expression) != nullptr;
    const bool global = CurrentRoutine() == nullptr;
    std::vector<TsxVariableInfo*> declared;
    for (TNoTerminalNode* child : node->Nodes()) {
        if (!IsRule(child, brId)) continue;
        TsxVariableInfo* v =
            DeclareScriptVariable(child->StrToken(), -1, moNone, global, child->InputInitialPos());
        // Popped before the null test, so that a name which could not be declared does not stay on
        // the identifier stack.
        PopStack(stIdentifierList);
        if (!v) continue;
        v->Visibility = isPrivate ? vvPrivate : vvPublic;
        if (typeNode) {
            v->SetTypeFromString(typeNode->StrToken());
            v->TypeDecl = typeNode->StrToken();
        }
        declared.push_back(v);
    }
    if (!initialized) return;
    // The initializer ran once; every name of the list takes its value.
    for (std::size_t i = 0; i < declared.size(); ++i) {
        // A store uses up the value on the machine stack, so all but the last work on a duplicate.
        // "DIM A, B, C = 5" becomes push 5, duplicate, store A, duplicate, store B, store C, and
        // the stack ends as it began.
        if (i + 1 < declared.size()) Emit(inDuplicate);
        EmitStoreVariable(declared[i], false);
    }
}

void TsxBasicScript::BasicConstant(TNoTerminalNode* node) {
    if (node->Count() == 0) return;
    // Takes the constant's name off the identifier stack before the shared handler runs. The empty
    // node above returns first, as it has no name to take off.
    PopStack(stIdentifierList);
    ConstantDeclaration(node);
}

// ---------------------------------------------------------------- statements

void TsxBasicScript::AfterTestLoopCondition(TNoTerminalNode* node) {
    // "do until" leaves the loop when the condition holds.
    const bool until = node->Count() > 0 && IsRule(node->Items(0), brUntil);
    if (FLoops.empty()) return;
    // The loop record is only read here, since AfterWhile still needs it to jump back and to
    // define this label. "do until X > 5" leaves on true, "do while X <= 5" on false.
    EmitJump(until ? inJumpIfTrue : inJumpIfFalse, QStringLiteral("@EndWhile%1").arg(FLoops.back().Number));
}

void TsxBasicScript::AfterLoopTestCondition(TNoTerminalNode* node) {
    // "loop while" goes round again when the condition holds.
    const bool until = node->Count() > 0 && IsRule(node->Items(0), brUntil);
    // The jumps are the reverse of those in a loop tested at its top, because this one goes back
    // to the start instead of out. "loop until X = 3" repeats while the test is false. CloseRepeat
    // also removes the loop record, so nothing after it may use that.
    CloseRepeat(until ? inJumpIfFalse : inJumpIfTrue);
}

void TsxBasicScript::BeforeElseIf(TNoTerminalNode* node) {
    // The else part of the enclosing if, holding an if of its own.
    BeforeElse(node);
    // Must come second: BeforeElse names its label after the innermost if, which has to be the
    // enclosing one still. With the enclosing if numbered 1 and this one 2, a false first
    // condition lands on @Else1, and a false second one goes to @Else2 or @EndIf2. AfterIf then
    // defines @EndIf2 ahead of @EndIf1.
    BeforeIf(node);
}

void TsxBasicScript::ExitRoutine(TNoTerminalNode*, bool function) {
    // The main code counts as a function.
    TsxRoutineInfo* routine = CurrentRoutine();
    // EXIT SUB is accepted only in a sub and EXIT FUNCTION only in a function or the main code.
    // After the error no jump is emitted and scanning goes on.
    if (!routine || routine->IsFunction != function) {
        ErrorAtScan(QStringLiteral("Invalid EXIT"));
        return;
    }
    EmitJump(inJump, EndSubLabel(routine))->vString = QStringLiteral("EXIT");
}

void TsxBasicScript::ExitLoop(TNoTerminalNode*, TLoopStatement kind) {
    // Only the innermost loop can be left, and only by its own word: "exit
    // for" a for loop, "exit do" a do or while loop.
    const TLoopStatement innermost = FLoops.empty() ? lsNone : FLoops.back().Kind;
    // Stays empty when word and loop do not fit, which is the error case below. An "exit do"
    // inside a for loop is refused even when a do loop surrounds that for.
    QString label;
    if (kind == lsFor && innermost == lsFor)
        label = QStringLiteral("@EndFor");
    else if (kind == lsWhile && innermost == lsWhile)
        label = QStringLiteral("@EndWhile");
    else if (kind == lsWhile && innermost == lsRepeat)
        label = QStringLiteral("@EndRepeat");
    if (label.isEmpty()) {
        ErrorAtScan(QStringLiteral("Invalid EXIT"));
        return;
    }
    // The number picks the end label that AfterFor, AfterWhile or CloseRepeat defines later, such
    // as @EndFor3. For a for loop that label lies beyond the step, so the loop variable keeps its
    // current value.
    EmitJump(inJump, label + QString::number(FLoops.back().Number));
}

void TsxBasicScript::Return(TNoTerminalNode* node) {
    TsxRoutineInfo* routine = CurrentRoutine();
    if (!routine) return;
    // A child means an expression was compiled and its value waits on the machine stack, so either
    // branch must take it off before the jump. A bare RETURN in a function is accepted and leaves
    // the result variable as it was.
    if (node->Count() > 0) {
        if (!routine->IsFunction) {
            ErrorAtScan(QStringLiteral("RETURN statement cannot return a value from SUB"));
            // Compiling on after the error: the value has nowhere to go.
            Emit(inDrop)->vInteger = 1;
        } else {
            EmitStoreVariable(routine->VariableByName(ResultVariableName(routine)), false);
        }
    }
    EmitJump(inJump, EndSubLabel(routine))->vString = QStringLiteral("EXIT");
}

// ---------------------------------------------------------------- literals and directives

void TsxBasicScript::BasicRealLiteral(TNoTerminalNode* node) {
    // Children are the fraction or exponent parts, so a number with either goes to the shared
    // handler for reals and only plain digits are treated as whole numbers below.
    if (node->Count() > 0) {
        RealLiteral(node);
        return;
    }
    // Whole numbers beyond the signed range are unsigned 64-bit values;
    // beyond that they are the platform's conversion error.
    const QString token = node->StrToken();
    std::int64_t value = 0;
    std::uint64_t unsignedValue = 0;
    if (TryStrToInt64(token, value)) {
        Emit(inPushInteger)->valueInt64 = value;
    } else if (TryStrToUInt64(token, unsignedValue)) {
        TSimplifiedCode* c = Emit(inPushInteger);
        // Marks the operand as unsigned, since the field itself is signed and keeps only the bits.
        // 9223372036854775807 still takes the branch above; 18446744073709551615 comes here and is
        // stored as -1 with the mark set.
        c->vByte = 1;
        c->valueInt64 = static_cast<std::int64_t>(unsignedValue);
    } else {
        Emit(inPushInteger)->valueInt64 = StrToInt64(token);
    }
}

void TsxBasicScript::BasicRemark(TsxSyntaxParser* parser, int startPos, int finalPos) {
    // The matcher hands a remark over again each time it backs up over it.
    if (startPos == FLastDirectiveStart && finalPos == FLastDirectiveFinal) return;
    // Positions count from 1 and include the last character, while mid counts from 0 and takes a
    // length: 1 to 5 becomes mid(0, 5).
    const QString remark = parser->Input().mid(startPos - 1, finalPos - startPos + 1);
    const QString upper = UpperCase(remark);
    const bool form = upper.startsWith(QLatin1String("#FORM"));
    // Ordinary "#" comments end here, before the positions are stored, so these always describe
    // the last real directive.
    if (!form && !upper.startsWith(QLatin1String("#CLASS"))) return;
    // Stored before the syntax checks, so a faulty directive handed over again is passed over like
    // a good one.
    FLastDirectiveStart = startPos;
    FLastDirectiveFinal = finalPos;
    // The text after the first blank; the closing line break goes with the
    // trimming.
    const int blank = remark.indexOf(u' ');
    const QString argument = blank >= 0 ? Trim(remark.mid(blank + 1)) : QString();
    // While remarks are read the scanning position means nothing: the
    // errors point at the remark.
    if (form) {
        // The first comma divides the two parts, so further commas belong to the file name. "#FORM
        // TMain, main.frm" gives TMain and main.frm; without a comma both stay empty and the
        // syntax error follows.
        const int comma = argument.indexOf(u',');
        const QString className = comma >= 0 ? Trim(argument.left(comma)) : QString();
        const QString fileName = comma >= 0 ? Trim(argument.mid(comma + 1)) : QString();
        if (className.isEmpty() || fileName.isEmpty())
            CompileErrorAt(
                QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, "
                               "FILENAME\""),
                startPos);
        DeclareAsForm(className, fileName, startPos);
    } else {
        if (argument.isEmpty())
            CompileErrorAt(
                QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\""),
                startPos);
        DeclareAsClass(argument);
    }
}

} // namespace kv
