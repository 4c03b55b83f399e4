#pragma once
// TsxBasicRefactor: source edits of Basic units. Event handlers are "SUB"
// blocks right before the main statements, the form directive is the line
// "#FORM Class, File", and statements end at a line break or ":". Basic has
// no declaration texts for host members: asking for one is an abstract
// error.

#include "engine/script_refactor.h"

namespace kv {

class TsxBasicRefactor : public TsxScriptRefactor {
    KV_OBJECT(TsxBasicRefactor, TsxScriptRefactor)
public:
    using TsxScriptRefactor::DeclareRoutine;
    using TsxScriptRefactor::TsxScriptRefactor;
    static std::unique_ptr<TsxScriptRefactor> Create(TsxScript* AScript);

    QString DoBuildMethodArgs(const TsxMethod* method) override;
    QString BuildRoutineArgs(const TsxRoutineInfo* routine) override;
    bool IsSeparatorChar(QChar c) override;
    void UpdateFormHeader(const QString& AFormClass, const QString& AFileName) override;
    int DeclareRoutine(TsxRoutineInfo* AInfo) override;
    void AddUsedUnit(const QString& AUnitName) override;

    // "SUB Name(A AS Integer, BYREF C AS string)", "FUNCTION F(X) AS Integer".
    QString BuildRoutineHeader(const TsxRoutineInfo* AInfo);

private:
    static const TArgumentSyntax& BasicArguments();
};

} // namespace kv
