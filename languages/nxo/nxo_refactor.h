#pragma once
// TMorvelanRefactor: source edits of NXObject units. NXObject writes what
// the Base Language writes (uses clauses, form directives, host member
// texts) except the routines it declares: a brace body, and a procedure
// introduced by "void", the word NXObject knows procedures by.

#include "languages/base/nxo_pascal_refactor.h"

namespace kv {

class TMorvelanRefactor : public TsxNXOPascalRefactor {
    KV_OBJECT(TMorvelanRefactor, TsxNXOPascalRefactor)
public:
    using TsxNXOPascalRefactor::TsxNXOPascalRefactor;
    static std::unique_ptr<TsxScriptRefactor> Create(TsxScript* AScript);

    // "void Name(A, B: Integer)" for a procedure; a function's header is
    // the Base Language's.
    QString BuildRoutineHeader(const TsxRoutineInfo* AInfo) override;

protected:
    QStringList RoutineDeclaration(const TsxRoutineInfo* AInfo) override;
};

} // namespace kv
