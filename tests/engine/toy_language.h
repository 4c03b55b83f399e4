/*
 * Compiles a toy language into instructions by attaching handlers to grammar rules. The
 * constructor loads the grammar and gives rules a handler to run on entering a node, on leaving
 * it, or both. Operands are emitted as their nodes are left, while operators and assignment
 * targets wait on two stacks until the values they need have been emitted.
 */
#pragma once
// A small front end for engine tests: statements separated by ";", each an
// assignment "name := expression" or an expression whose value the program
// returns. Expressions add and subtract numbers, texts, variables and
// parenthesised expressions. Handlers emit through the unit's interface.

#include "engine/script.h"
#include "engine/scripter.h"

namespace kv::test {

// Rule numbers are line numbers of the grammar.
enum ToyRule { trProgram, trStatement, trAssign, trExpr, trAddOp, trTerm, trNumber, trIdent, trString, trGroup };

// <assign> stands before <expr> so that "x := 1" is tried as an assignment before "x" alone can
// pass as an expression.
inline const char* kToyGrammar =
    "<program>: <statement>[( ; <statement>)] [;] \n"
    "<statement>:{<assign>|<expr>}\n"
    "<assign>:<ident> \":=\" <expr>\n"
    "<expr>:<term>[( <addop> <term>)]\n"
    "<addop>:{+|-}\n"
    "<term>:{<number>|<string>|<group>|<ident>}\n"
    "<number>:#[(#)]\n"
    "<ident>:@[({@|#})]\n"
    "<string>:$\n"
    "<group>:\"(\" <expr> \")\"";

class TToyScript : public TsxScript {
public:
    explicit TToyScript(TsxCustomScripter* scripter) : TsxScript(scripter) {
        FParser->SetStringDelimitter(u'\'');
        FParser->SetGrammarText(QString::fromLatin1(kToyGrammar));
        TNoTerminals& rules = FParser->NoTerminals();
        rules.Items(trProgram)->AssignNodeScanningEvents([this](TNoTerminalNode*) { BeginProgram(); },
                                                         [this](TNoTerminalNode*) { EndProgram(); });
        rules.Items(trAssign)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode*) { EndAssign(); });
        // The null marks the start of this expression's operators, so a nested group cannot use up
        // one from outside. In "1-(2+3)" the subtraction waits below the marker until the group is
        // done.
        rules.Items(trExpr)->AssignNodeScanningEvents([this](TNoTerminalNode*) { PushStackNull(stPendingOperators); },
                                                      [this](TNoTerminalNode*) { PopStack(stPendingOperators); });
        rules.Items(trAddOp)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
            PushStack(stPendingOperators, n->StrToken() == QLatin1String("+") ? int(inOperAdd) : int(inOperSub));
        });
        rules.Items(trTerm)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode*) { EndTerm(); });
        rules.Items(trNumber)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
            TSimplifiedCode* c = Emit(inPushInteger);
            c->valueInt64 = n->StrToken().toLongLong();
        });
        rules.Items(trString)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
            QString text = n->StrToken();
            // Drops the outer quotes, then halves doubled ones: 'it''s' becomes it's.
            text = text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
            TSimplifiedCode* c = Emit(inPushString);
            c->vString = text;
        });
        rules.Items(trIdent)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { Identifier(n); });
    }

    static TsxScript* Create(TsxCustomScripter* scripter) { return new TToyScript(scripter); }

private:
    TSimplifiedCode* Emit(TInstruction op) {
        TSimplifiedCode* c = EmitInstruction(op);
        c->vDebugInfo = CurrentPosition();
        return c;
    }

    void BeginProgram() {
        // The number of local variables is unknown until the statements have been compiled, so the
        // instruction is kept and EndProgram fills the number in.
        FMain = Emit(inPrepare);
        FMain->vString = QStringLiteral("___MAIN___");
        TsxRoutineInfo* main = ScriptInfo()->DeclareRoutine(FMain->vString, FMain, true);
        ScriptInfo()->SetMainRoutine(main);
        SetCurrentRoutine(main);
    }
    void EndProgram() {
        FMain->vInteger = CurrentRoutine()->LocalVarCount();
        Emit(inRet);
    }
    void EndAssign() {
        // The target's name was stored by Identifier. The store is emitted after the expression,
        // when its value is ready.
        const QString name = PopStackAsString(stIdentifierList);
        EmitStoreVariable(FindOrDeclareVariable(name), false);
    }
    void EndTerm() {
        // The operator pending at this level applies now (left to right).
        if (!PeekStackIsNull(stPendingOperators)) Emit(static_cast<TInstruction>(PopStackAsInteger(stPendingOperators)));
    }
    void Identifier(TNoTerminalNode* n) {
        const QString name = n->StrToken();
        // Only the target is a direct child of the assignment; names on the right side sit under a
        // term and are read as values.
        if (n->ParentNode() && n->ParentNode()->NoTerminalIndex() == trAssign) {
            PushStack(stIdentifierList, name);
            return;
        }
        // A name not met before is declared by being read. Without a variable, no instruction is
        // emitted.
        TsxVariableInfo* v = FindOrDeclareVariable(name);
        if (!v) return;
        TSimplifiedCode* c = Emit(v->Global ? inPushGlobalVar : inPushVar);
        c->vInteger = v->VarIndex();
        c->vString = name;
    }

    TSimplifiedCode* FMain = nullptr;
};

// A scripter whose units are toy units.
class TToyScripter : public TsxCustomScripter {
public:
    TToyScripter() : TsxCustomScripter(nullptr, TScripterSetup{&TToyScript::Create, false, false}) {}
};

} // namespace kv::test
