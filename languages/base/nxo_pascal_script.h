#pragma once
// TsxNXOPascalScript: a script unit of the Base Language, the system's
// Pascal-syntax script language. Its constructor loads the grammar into the
// unit's parser and attaches the node handlers that compile a parsed unit;
// everything the handlers need to know about the language comes from a
// profile (language_profile.h), so that a language of the same family can
// reuse them with a profile of its own.
//
// The handlers are spread over files by concern: declarations and routines,
// statements, expressions and literals, the name resolver, and directives.

#include "engine/element_context.h"
#include "engine/script.h"
#include "languages/base/language_profile.h"

#include <memory>
#include <vector>

namespace kv {

class TsxClass;

enum TLoopStatement : std::uint8_t { lsNone, lsFor, lsWhile, lsRepeat };

class TsxNXOPascalScript : public TsxScript {
    KV_OBJECT(TsxNXOPascalScript, TsxScript)
public:
    explicit TsxNXOPascalScript(TsxCustomScripter* scripter = nullptr);
    ~TsxNXOPascalScript() override;

    // The script class of Base Language units, for a scripter's setup.
    static TsxScript* Create(TsxCustomScripter* scripter);

    void Clear() override;
    // The source of the unit that evaluates a watch expression.
    QString WatchScriptText(const QString& name, const QString& expression) const override;
    const TsxLanguageProfile& Profile() const { return *FProfile; }
    // The first number of generated label and variable names; debug units
    // count from far away so that their names never meet the unit's own.
    int CounterInit() const { return IsDebugScript() ? 100000 : 0; }

    // The value of a string literal as written in the source ('it''s'#13#$0A).
    static QString DecodeStringLiteral(const QString& text, QChar delimiter);
    // A decimal number literal, whatever the locale; EConvertError "Invalid
    // number" when the text is not one.
    static double ParseFloatLiteral(const QString& token);

protected:
    TsxNXOPascalScript(TsxCustomScripter* scripter, const TsxLanguageProfile& profile);

    // The handlers below are shared with the languages of the same family;
    // a language attaches its own where its grammar or rules differ.
    // By-reference pushes of an argument list: the instructions, each with
    // its argument position in its 64-bit operand.
    using TPushVarList = std::vector<TSimplifiedCode*>;
    // One bit per argument of the list being compiled.
    class TArgMask {
    public:
        void Set(int index);
        bool Test(int index) const;
        void Clear() { FWords.clear(); }

    private:
        std::vector<std::uint32_t> FWords;
    };
    // What an argument list or an index list saves of the call it belongs to.
    struct TArgListContext {
        TPushVarList* PushVarList = nullptr;
        bool HasArguments = false;
        TsxClass* CurrentClass = nullptr;
        bool IsClassReference = false;
        TArgMask ByRefArgMask;
    };
    struct TIndexingContext {
        TsxClass* CurrentClass = nullptr;
        bool IsClassReference = false;
        TPushVarList* LastPushVarList = nullptr;
        TArgMask LastByRefArgMask;
    };
    // What the handlers of one construct share from its start to its end.
    // A construct's handlers read the innermost record of its kind, so
    // constructs nest without saving and restoring state around each other.
    struct TIfContext {
        int Number = 0;
    };
    // A for, while or repeat loop; break and continue go to the innermost.
    struct TLoopContext {
        TLoopStatement Kind = lsNone;
        int Number = 0;
        // For loops: the variable stored at the loop head and stepped at
        // the end of the body, and the step.
        QString VarName;
        int VarIndex = 0;
        bool Global = false;
        double Step = 1;
        // A step written as a whole number: its exact value.
        bool HasWholeStep = false;
        std::int64_t WholeStep = 0;
    };
    struct TCaseContext {
        int Number = 0;
        // The hidden variable that holds the selector.
        int VarIndex = 0;
    };
    // The try instruction, whose handler start and end are known later.
    struct TTryContext {
        int Instruction = 0;
    };
    struct TPendingOperator {
        TInstruction Instruction;
        int Precedence;
        // Short evaluation of "and" and "or" jumps to a label named after it.
        int Number;
    };
    // A name of a call, value or target as the resolver sees it.
    struct TNameContext {
        TNoTerminalNode* Node = nullptr;     // the call, value or target node
        TNoTerminalNode* CodeNode = nullptr; // its code node
        TNoTerminalNode* ArgListNode = nullptr;
        QString Name;
        TDataOperation Operation = doRead;
        int ArgCount = 0;
        bool HasParentheses = false;
        int IndexCount = 0;
        bool IsMember = false;
        bool FollowedByMember = false;
    };
    enum class TNameKind {
        nkNone,
        nkVariable,
        nkRoutine,
        nkProperty,
        nkMethod,
        nkClass,
        nkClassCast,
        nkSpecialValue,
        nkSpecialCall
    };
    // What a name was found to be. A property or method of the generic
    // class has no member: it is bound when the code runs.
    struct TNameTarget {
        TNameKind Kind = TNameKind::nkNone;
        TsxVariableInfo* Variable = nullptr;
        TsxRoutineInfo* Routine = nullptr;
        TsxProperty* Property = nullptr;
        TsxMethod* Method = nullptr;
        TsxClass* Class = nullptr;
        // The object of a host call: -1 on the machine stack, 0 and up a
        // default instance of the scripter, -2 and below one of the unit.
        int Instance = -1;
        int Special = -1;
        // The inWithObject the lookup emitted for a member of a with object.
        TSimplifiedCode* WithObject = nullptr;
    };

    void AttachHandlers();
    const TsxRuleMap& Rules() const { return FProfile->Rules; }
    static bool IsRule(const TNoTerminalNode* node, int rule);
    // A new instruction at the scanning position.
    TSimplifiedCode* Emit(TInstruction opcode);
    // A jump-like instruction whose target is the label.
    TSimplifiedCode* EmitJump(TInstruction opcode, const QString& label);
    void ErrorAtScan(const QString& message);
    bool IndexCountMatches(const TNameContext& ctx, const TsxProperty* p, const QString& name);
    int RoutineIndex(const TsxRoutineInfo* routine) const;
    QString EndSubLabel(const TsxRoutineInfo* routine) const;
    TsxVariableInfo* DeclareHiddenVariable(const QString& name);
    TPushVarList* NewPushVarList();
    void ReleasePushVarList(TPushVarList* list);

    // ---- directives and reserved words (nxo_pascal_directives.cpp)
    void ExtractRemark(TsxSyntaxParser* parser, int startPos, int finalPos);
    bool AcceptIdentifier(TNoTerminalNode* node);

    // ---- units, declarations, routines (nxo_pascal_declarations.cpp)
    void Identifier(TNoTerminalNode* node);
    void UsesClause(TNoTerminalNode* node, bool isDefault);
    // Resolves a library name of a uses clause; raises when nothing provides it.
    bool LoadLibrary(const QString& name, bool isDefault);
    void GlobalDeclaration(TNoTerminalNode* node);
    void ConstantDeclaration(TNoTerminalNode* node);
    void VariableList(TNoTerminalNode* node);
    void BeforeSubroutine(TNoTerminalNode* node);
    void RoutineName(TNoTerminalNode* node);
    void DeclareRoutine(const QString& name, TNoTerminalNode* nameNode, TNoTerminalNode* routineNode,
                        bool isFunction, TsxRoutineVisibility visibility = rvPublic);
    void InputArguments(TNoTerminalNode* node);
    // After the arguments: a function's result variable, and the check
    // against the routine's forward prototype.
    void FinishArguments(TsxRoutineInfo* routine);
    // The local that holds what the routine returns.
    QString ResultVariableName(const TsxRoutineInfo* routine) const;
    void ExternalDeclaration(TNoTerminalNode* node);
    // Binds a routine whose library, name and convention are set to the
    // library routine, which calls by its name reach from now on.
    void FinishExternal(TsxRoutineInfo* routine);
    // The convention a word of a declaration names, the fallback for none.
    static TsxCallingConvention CallingConventionNamed(const QString& word, TsxCallingConvention fallback);
    void EndRoutine(TNoTerminalNode* node);
    void BeforeMain(TNoTerminalNode* node);

    // ---- statements (nxo_pascal_statements.cpp)
    void BeforeIf(TNoTerminalNode* node);
    void BeforeThen(TNoTerminalNode* node);
    void AfterThen(TNoTerminalNode* node);
    void BeforeElse(TNoTerminalNode* node);
    void AfterIf(TNoTerminalNode* node);
    void BeforeFor(TNoTerminalNode* node);
    void ForHead(TNoTerminalNode* node, bool downward);
    void ForStep(TNoTerminalNode* node);
    void AfterFor(TNoTerminalNode* node);
    void BeforeWhile(TNoTerminalNode* node);
    void BeforeWhileControl(TNoTerminalNode* node);
    void AfterWhileControl(TNoTerminalNode* node);
    void AfterWhile(TNoTerminalNode* node);
    void BeforeRepeat(TNoTerminalNode* node);
    void BeforeUntil(TNoTerminalNode* node);
    void AfterUntil(TNoTerminalNode* node);
    // Ends a repeat loop with a jump back to its start.
    void CloseRepeat(TInstruction jumpBack);
    void BeforeCase(TNoTerminalNode* node);
    void CaseSelector(TNoTerminalNode* node);
    void BeforeCaseBranch(TNoTerminalNode* node);
    void CaseTest(TNoTerminalNode* node);
    void BeforeCaseMatch(TNoTerminalNode* node);
    void AfterCaseMatch(TNoTerminalNode* node);
    void AfterCaseBranch(TNoTerminalNode* node);
    void AfterCase(TNoTerminalNode* node);
    void BeforeTry(TNoTerminalNode* node);
    void AfterTryStatements(TNoTerminalNode* node);
    void AfterTryUpshot(TNoTerminalNode* node);
    void WithObject(TNoTerminalNode* node);
    void AfterWith(TNoTerminalNode* node);
    void AsClass(TNoTerminalNode* node);

    // ---- expressions and literals (nxo_pascal_expressions.cpp)
    void BeforeExpression(TNoTerminalNode* node);
    void AfterExpression(TNoTerminalNode* node);
    void BinaryOperator(TNoTerminalNode* node);
    void UnaryOperator(TNoTerminalNode* node);
    // Emits an operator taken off the pending ones.
    void EmitPendingOperator(const TPendingOperator& pending);
    void RealLiteral(TNoTerminalNode* node);
    void HexLiteral(TNoTerminalNode* node);
    void StringLiteral(TNoTerminalNode* node);
    void VectorLiteral(TNoTerminalNode* node);

    // ---- names (nxo_pascal_resolver.cpp)
    void BeforeArgList(TNoTerminalNode* node);
    void AfterArgList(TNoTerminalNode* node);
    void BeforeIndexing(TNoTerminalNode* node);
    void AfterIndexing(TNoTerminalNode* node);
    void ResolveName(TNoTerminalNode* codeNode, TDataOperation operation);
    TNameTarget FindName(const TNameContext& context);
    // The class method that makes an object of the class the context
    // names; the context then names that method.
    bool FindNewClass(TNameContext& context, TNameTarget& target);
    bool FindWithMember(const TNameContext& context, bool method, TNameTarget& target);
    bool FindHostMember(const TNameContext& context, bool method, TNameTarget& target);
    void ReportUnknownName(const TNameContext& context);
    // The class whose default property takes the indexes of the name.
    TsxClass* DefaultPropertyClass(const TNameContext& context, const TNameTarget& target);
    void EmitVariable(const TNameContext& context, TsxVariableInfo* variable);
    void EmitRoutineCall(const TNameContext& context, TsxRoutineInfo* routine);
    void EmitProperty(const TNameContext& context, const TNameTarget& target);
    void EmitMethod(const TNameContext& context, const TNameTarget& target, bool hasDefaultProperty);
    void EmitSpecialCall(TsxSpecialCall kind);
    // A host call of the target's member on its object or class.
    TSimplifiedCode* EmitHostCall(const TNameTarget& target, TsxClass* memberClass, int elementIndex,
                                  int kind, const QString& name);
    // Turns the by-reference pushes of the last argument list into plain
    // pushes where the callee's parameter is not by reference.
    void SettleByRefPushes(const TsxRoutineInfo* routine, const TsxMethod* method);
    // The position of the first argument the callee expects by reference
    // that was not passed as a variable; 0 when there is none.
    int MissingByRefArgument(const TNameContext& context, const TsxRoutineInfo* routine,
                             const TsxMethod* method) const;

    const TsxLanguageProfile* FProfile;

    // Numbers given to the constructs so far; labels and hidden variables
    // are named after them.
    int FForCount = 0;
    int FWhileCount = 0;
    int FRepeatCount = 0;
    int FIfCount = 0;
    int FCaseCount = 0;
    int FWithCount = 0, FCurrentWith = 0;
    int FOperatorCount = 0;
    int FCaseBranchLevel = 0;
    // The open constructs, innermost last.
    std::vector<TIfContext> FIfs;
    std::vector<TLoopContext> FLoops;
    std::vector<TCaseContext> FCases;
    std::vector<TTryContext> FTries;
    // Operators waiting for their right operand, and where the operators of
    // each open expression begin among them.
    std::vector<TPendingOperator> FPendingOperators;
    std::vector<std::size_t> FExpressionStarts;
    TsxClass* FCurrentClass = nullptr;
    bool FIsClassReference = false;
    TArgMask FByRefArgMask;
    TArgMask FLastByRefArgMask;
    bool FThereIsAnySubrot = false;
    std::vector<std::unique_ptr<TPushVarList>> FPushVarListObjects;
    std::vector<TPushVarList*> FFreePushVarLists;
    TPushVarList* FPushVarList = nullptr;
    TPushVarList* FLastPushVarList = nullptr;
    std::vector<TArgListContext> FArgListContexts;
    std::vector<TIndexingContext> FIndexingContexts;
    // The hidden variables of the open with statements, innermost last.
    std::vector<TsxVariableInfo*> FWithVariables;
    // The last directive applied, so that the matcher's repeated passes over
    // one remark do not apply it again.
    int FLastDirectiveStart = -1;
    int FLastDirectiveFinal = -1;
};

// The script class of Base Language units.
TsxScript* CreateNXOPascalScript(TsxCustomScripter* scripter);

} // namespace kv
