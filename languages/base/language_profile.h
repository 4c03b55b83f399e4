#pragma once
// What tells one Pascal-family language from another for the shared front
// end: the grammar text and the numbers of its rules, comments and string
// delimiter, reserved and special words, the operator table and the name of
// a function's result. The handlers read everything language-specific from
// here, so a language that reuses them brings its own profile.

#include "engine/instruction.h"
#include "engine/script_refactor.h"

#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// The number of each rule the handlers know in the language's grammar; -1
// for a rule the language does not have.
struct TsxRuleMap {
    int Program = -1;
    int GlobalDecl = -1;
    int Main = -1;
    int Libraries = -1;
    int Uses = -1;
    int Imports = -1;
    int Subroutine = -1;
    int CallingConvention = -1;
    int External = -1;
    int FileName = -1;
    int Forward = -1;
    int Procedure = -1;
    int Function = -1;
    int InputArgs = -1;
    int ByRef = -1;
    int ByVal = -1;
    int ConstDecl = -1;
    int ConstExpr = -1;
    int ConstName = -1;
    int VarDecl = -1;
    int VarList = -1;
    int VarName = -1;
    int VarType = -1;
    int Statement = -1;
    int Block = -1;
    int Call = -1;
    int CallCode = -1;
    int CallPtr = -1;
    int CallPtrCode = -1;
    int DataVal = -1;
    int DataValCode = -1;
    int DataRef = -1;
    int DataRefCode = -1;
    int ArgList = -1;
    int Indexing = -1;
    int Assign = -1;
    int PushOutput = -1;
    int For = -1;
    int ForControl = -1;
    int ForDowntoControl = -1;
    int Step = -1;
    int While = -1;
    int WhileControl = -1;
    int Repeat = -1;
    int Until = -1;
    int If = -1;
    int Then = -1;
    int Else = -1;
    int Expression = -1;
    int Operator = -1;
    int Unary = -1;
    int Label = -1;
    int Id = -1;
    int Real = -1;
    int Hex = -1;
    int Frac = -1;
    int Exp = -1;
    int String = -1;
    int Vector = -1;
    int Try = -1;
    int Finally = -1;
    int Except = -1;
    int TryStatements = -1;
    int TryUpshot = -1;
    int Case = -1;
    int CaseExpr = -1;
    int CaseBranch = -1;
    int CaseTest = -1;
    int CaseMatch = -1;
    int With = -1;
    int WithObj = -1;
    int AsClass = -1;
    int ArrayDecl = -1;
    // Rules with no place in the list above.
    // The type of a function's result, a child of the routine's node.
    int ResultType = -1;
    // An object made by name ("new" and the class).
    int NewCall = -1;
};

// A two-operand operator: its text as the operator rule matches it (trimmed
// on the right, upper case), the instruction and the precedence (lower
// binds tighter).
struct TsxOperatorEntry {
    QString Text;
    TInstruction Instruction;
    int Precedence;
};

struct TsxCommentPair {
    QString Open;
    QString Close;
    QString PriorDelims;
};

// Names that stand for a value without being declared (upper case) and the
// constant of inPushConst they push.
struct TsxSpecialValue {
    QString Name;
    int ConstIndex;
};

// Names that are statements of their own when written as calls.
enum class TsxSpecialCall { scExit, scBreak, scContinue, scAbort, scNothing };
struct TsxSpecialCallEntry {
    QString Name; // upper case
    TsxSpecialCall Kind;
};

struct TsxLanguageProfile {
    QString Grammar;
    int RuleCount = 0;
    TsxRuleMap Rules;
    QChar StringDelimiter;
    std::vector<TsxCommentPair> Comments;
    // Lower case, in the order they are compared; the set holds the same
    // words for the lookups the matcher makes for every name it tries.
    QStringList ReservedWords;
    QSet<QString> ReservedWordSet;
    std::vector<TsxOperatorEntry> Operators;
    std::vector<TsxSpecialValue> SpecialValues;
    std::vector<TsxSpecialCallEntry> SpecialCalls;
    // The local that holds a function's value; empty when it is named
    // after the function. The main routine's is named apart.
    QString ResultName;
    QString MainResultName;
    // What introduces a hexadecimal literal.
    QString HexPrefix;
    // Messages that differ between the languages; %1 is the property.
    QString WithObjectRequiredMessage;
    QString PropertyNotReadableMessage;
    // The unit that evaluates a watch: routine, declaration and assignment
    // with %1 the name, %2 the name again and %3 the expression.
    QString WatchScriptFormat;
    // The class of the units' refactor objects (source edits).
    TsxScriptRefactorClass RefactorClass = nullptr;

    // The operator entry of a token, nullptr when none.
    const TsxOperatorEntry* FindOperator(const QString& token) const;
    // Precedence of an instruction that the table or a unary operator yields.
    int PrecedenceOf(TInstruction instruction) const;
    // ASCII case ignored.
    bool IsReservedWord(QStringView name) const;
};

// The Base Language.
const TsxLanguageProfile& NXOPascalProfile();

} // namespace kv
