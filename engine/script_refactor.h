#pragma once
// TsxScriptRefactor: edits the source text of one script unit. Declaring a
// routine (an event handler the designer asks for), adding names to the
// uses clause and rewriting the form directive are written in the unit's
// own syntax by a class of its language; this base holds the unit, a cached
// upper-cased copy of the source for case-blind searching, and the steps
// every language takes in the same way. A base object edits nothing.
//
// Names and file names given to an edit are checked before anything is
// written: a name that is no identifier, or a file name that would end the
// directive's comment, could otherwise turn into program text.

#include "platform/rtl/persistent.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kv {

class TsxScript;
class TsxMethod;
class TsxProperty;
class TsxRoutineInfo;
class TsxScriptRefactor;

// The class of a unit's refactor object: the unit's constructor makes its
// refactor with it.
using TsxScriptRefactorClass = std::unique_ptr<TsxScriptRefactor> (*)(TsxScript* AScript);

class TsxScriptRefactor : public TPersistent {
    KV_OBJECT(TsxScriptRefactor, TPersistent)
public:
    explicit TsxScriptRefactor(TsxScript* AScript);
    static std::unique_ptr<TsxScriptRefactor> Create(TsxScript* AScript);

    TsxScript* Script() const { return FScript; }

    QString BuildMethodArgs(const TsxMethod* meth) { return DoBuildMethodArgs(meth); }
    QString BuildPropertyArgs(const TsxProperty* prop) { return DoBuildPropertyArgs(prop); }

    virtual QString DoBuildMethodArgs(const TsxMethod* method);
    virtual QString BuildRoutineArgs(const TsxRoutineInfo* routine);
    // "Index", or "Index0;Index1;..." for several indexes.
    virtual QString DoBuildPropertyArgs(const TsxProperty* property);
    virtual QString EmptyText();
    // A character that ends a statement in the language (no base answer).
    virtual bool IsSeparatorChar(QChar c);
    virtual bool IsIdentChar(QChar c);
    // Declaration lines of host members (no base text).
    virtual QString BuildMethodHeader(const TsxMethod* meth);
    virtual QString BuildPropertyDeclaration(const TsxProperty* prop);
    virtual void UpdateFormHeader(const QString& AFormClass, const QString& AFileName);
    // Declares the routine unless the unit has one of that name; the
    // 0-based row of the line where its body starts.
    virtual int DeclareRoutine(TsxRoutineInfo* AInfo);
    // Adds the names (a comma text) that the unit does not use yet.
    virtual void AddUsedUnit(const QString& AUnitName);

    // A routine without arguments of that name.
    int DeclareRoutine(const QString& ProcName);

    // An edit is under way: clearing the unit keeps its event bindings.
    void BeginRefactor();
    void EndRefactor();
    // The unit's source lines changed.
    void SourceChanged() { FDirtySource = true; }

protected:
    // The unit's source lines; none without a unit.
    const QStringList* ScriptSource() const;
    // The source, its lines joined with CR LF, in ASCII upper case.
    const QString& UpcaseSource();
    // 1-based position of the (upper-case) text in UpcaseSource from the
    // 1-based start on; 0 when it is not there or cannot fit.
    int FindInSource(const QString& text, int start);

    // ---- what the languages share
    // One argument as a declaration writes it.
    struct TArgument {
        QString Name;
        QString TypeName;
        QString DefaultText;
        bool ByRef = false;
    };
    // How a language writes an argument list.
    struct TArgumentSyntax {
        QString ByRefPrefix;   // "var "
        QString TypeSeparator; // ": "
        QString Separator;     // "; "
    };
    static QString JoinArguments(const std::vector<TArgument>& args, const TArgumentSyntax& syntax);
    // The arguments of a host method and of a script routine; unnamed ones
    // are "Param<i>". A routine's arguments have no default.
    static std::vector<TArgument> MethodArguments(const TsxMethod* method);
    static std::vector<TArgument> RoutineArguments(const TsxRoutineInfo* routine);

    // The edit bracket that also closes when an exception passes.
    class TRefactoring {
    public:
        explicit TRefactoring(TsxScriptRefactor* refactor) : FRefactor(refactor) {
            FRefactor->BeginRefactor();
        }
        ~TRefactoring() { FRefactor->EndRefactor(); }
        TRefactoring(const TRefactoring&) = delete;
        TRefactoring& operator=(const TRefactoring&) = delete;

    private:
        TsxScriptRefactor* FRefactor;
    };

    // Compiles silently and expands the debug positions where that was not
    // done, so that routines, the main block and the used units carry their
    // places in the text. A unit whose text does not parse recorded none of
    // them: the edit named by `what` is refused.
    void PrepareSymbols(const QString& what);

    // Declares the routine with the language's lines (header and body)
    // unless the unit has a routine of that name; the result is the row of
    // the routine's header plus `bodyOffset`.
    int InsertRoutine(TsxRoutineInfo* AInfo, const QStringList& declaration, int bodyOffset);

    // Replaces the first directive that starts with `word` (upper case) up
    // to and including `end` with `directive`; without one, `missing` goes
    // to the very beginning of the text.
    void ReplaceFormDirective(const QString& word, QChar end, const QString& directive,
                              const QString& missing);

    // How a language writes a new uses clause; %1 stands for the names.
    struct TUsesSyntax {
        QStringList DirectiveWords; // upper case
        QString ClauseAfterDirective;
        QString ClauseAtStart;
    };
    void AddUnitNames(const QString& AUnitName, const TUsesSyntax& syntax);
    // The names read as a comma text, less those the unit uses and repeats
    // (ignoring case), as a comma text.
    QString UnitsNotYetUsed(const QString& names) const;
    // The names joined with ", ", a name that would pass column 60 on a new
    // line indented by two blanks.
    static QString WrapUnitList(const QString& names, int startColumn);

    // Refusals of names that would not stay what they are in the text.
    static void CheckIdentifier(const QString& name, const QString& what);
    static void CheckFileName(const QString& fileName, const QStringList& forbidden);
    // Checks the names an edit would write for the routine.
    static void CheckRoutine(const TsxRoutineInfo* AInfo);

private:
    TsxScript* FScript;
    bool FDirtySource = true;
    QString FUpcaseSource;
};

} // namespace kv
