/*
 * Builds the source text of new routines: RoutineDeclaration puts the line from BuildRoutineHeader
 * above an empty brace body.
 */
#include "languages/nxo/nxo_refactor.h"

#include "engine/script_info.h"

namespace kv {

std::unique_ptr<TsxScriptRefactor> TMorvelanRefactor::Create(TsxScript* AScript) {
    return std::make_unique<TMorvelanRefactor>(AScript);
}

QString TMorvelanRefactor::BuildRoutineHeader(const TsxRoutineInfo* AInfo) {
    if (AInfo->IsFunction) return TsxNXOPascalRefactor::BuildRoutineHeader(AInfo);
    // Both texts go in through one arg call, so a "%2" inside the name is not expanded.
    return QStringLiteral("void %1%2").arg(AInfo->Name, GroupedArguments(AInfo));
}

QStringList TMorvelanRefactor::RoutineDeclaration(const TsxRoutineInfo* AInfo) {
    return {BuildRoutineHeader(AInfo), QStringLiteral("{"), QString(), QStringLiteral("}")};
}

} // namespace kv
