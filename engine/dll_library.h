#pragma once
// "_DLL_": the library that carries a scripter's external routines. A
// routine a unit declares external becomes a method of the library's class
// under the routine's name; calls of the routine compile as calls of that
// method, whose host routine calls the native function (external_call.h).
//
// The library enters a scripter with the first external declaration (or the
// first loaded unit that has one) and leaves when the last unit that
// declared external routines is cleared. Each unit takes exactly its own
// methods along: where two units declared a routine of one name, the method
// runs the latest declaration of a unit still there.

#include "engine/script_library.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

class TsxClass;
class TsxScript;
class TsxRoutineInfo;

class TsxDLL : public TsxScripterLibrary {
    KV_OBJECT(TsxDLL, TsxScripterLibrary)
public:
    explicit TsxDLL(TsxCustomScripter* AScripter = nullptr) : TsxScripterLibrary(AScripter) {}

    static QString ClassLibraryName() { return QStringLiteral("_DLL_"); }
    QString LibraryName() const override { return ClassLibraryName(); }
    void Init() override;
    // Takes every external method out of the registry.
    void Finalize() override;

    // The unit of the most recent declaration, and its library file.
    TsxScript* Script() const;
    const QString& FileName() const { return FFileName; }
    TsxClass* atClass() const { return FatClass; }

    // Makes the routine the method of its name (without its "@").
    void DefineRoutine(TsxRoutineInfo& routine);
    // Takes the unit's methods out; when no unit has any left, the library
    // leaves its scripter and is freed.
    static void RemoveUnit(TsxScript& unit);

private:
    struct TDeclaration {
        std::int64_t UnitId;
        QString MethodName;
        TsxRoutineInfo* Routine;
    };
    void Define(const TDeclaration& declaration);
    void RemoveDeclarationsOf(std::int64_t unitId);

    std::int64_t FScriptId = 0;
    QString FFileName;
    TsxClass* FatClass = nullptr;
    std::vector<TDeclaration> FDeclarations;
};

} // namespace kv
