#pragma once
// TsxNXOPascalRefactor: source edits in the Base Language's syntax. Event
// handlers are declared as "procedure Name;" with a begin-end body right
// before the main block, used units join the last name of the uses clause,
// and the form directive is "{$FORM Class, File}", which the designer keeps
// inside a "(*" "*)" comment.

#include "engine/script_refactor.h"

namespace kv {

class TsxNXOPascalRefactor : public TsxScriptRefactor {
    KV_OBJECT(TsxNXOPascalRefactor, TsxScriptRefactor)
public:
    using TsxScriptRefactor::DeclareRoutine;
    using TsxScriptRefactor::TsxScriptRefactor;
    static std::unique_ptr<TsxScriptRefactor> Create(TsxScript* AScript);

    QString DoBuildMethodArgs(const TsxMethod* method) override;
    QString BuildRoutineArgs(const TsxRoutineInfo* routine) override;
    bool IsSeparatorChar(QChar c) override;
    // "procedure Name(A: Integer; var Param1)", "function ..." for a method
    // with a result; no result type, no semicolon.
    QString BuildMethodHeader(const TsxMethod* meth) override;
    // "property Items[Index0;Index1]".
    QString BuildPropertyDeclaration(const TsxProperty* prop) override;
    void UpdateFormHeader(const QString& AFormClass, const QString& AFileName) override;
    int DeclareRoutine(TsxRoutineInfo* AInfo) override;
    void AddUsedUnit(const QString& AUnitName) override;

    // "procedure Name(A, B: Integer; var C: string);": arguments of one type
    // and modifier that follow each other share their declaration.
    virtual QString BuildRoutineHeader(const TsxRoutineInfo* AInfo);

protected:
    static const TArgumentSyntax& PascalArguments();
    // The lines a declared routine consists of: header and body.
    virtual QStringList RoutineDeclaration(const TsxRoutineInfo* AInfo);
    // "(A, B: Integer; var C: string)", or nothing without arguments.
    static QString GroupedArguments(const TsxRoutineInfo* AInfo);
};

} // namespace kv
