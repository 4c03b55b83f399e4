// Source edits of NXObject units: what NXObject writes differently from
// the Base Language, the routines it declares. The unit here is compiled
// by the Base Language's front end, whose symbols (main block, routines)
// sit where NXObject's would; the refactor is NXObject's.

#include "base_language_support.h"

#include "languages/nxo/nxo_refactor.h"
#include "refactor_fixtures.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

const TsxLanguageProfile& MorvelanProfile() {
    static const TsxLanguageProfile profile = [] {
        TsxLanguageProfile p = NXOPascalProfile();
        p.RefactorClass = &TMorvelanRefactor::Create;
        return p;
    }();
    return profile;
}

class TMorvelanUnit : public TsxNXOPascalScript {
public:
    explicit TMorvelanUnit(TsxCustomScripter* scripter) : TsxNXOPascalScript(scripter, MorvelanProfile()) {}
    static TsxScript* Create(TsxCustomScripter* scripter) { return new TMorvelanUnit(scripter); }
};

} // namespace

TEST(NXObjectRefactor, DeclaredRoutinesHaveBraceBodies) {
    const kv::test::TEditRow rows[] = {
        {"a procedure is introduced by void, the body row is the empty line", "var x;\r\nbegin\r\nend.",
         "Button1Click", "var x;\r\n\r\nvoid Button1Click\r\n{\r\n\r\n}\r\n\r\nbegin\r\nend.", 4},
        {"an existing routine: its row plus two", "procedure A;\r\nbegin\r\nend;\r\nbegin\r\nend.", "a",
         "procedure A;\r\nbegin\r\nend;\r\nbegin\r\nend.", 2},
    };
    kv::test::CheckEdits<kv::test::TBaseScripter>(
        &TMorvelanUnit::Create, rows, [](TsxScript& unit, const auto& r) {
            ASSERT_NE(dynamic_cast<TMorvelanRefactor*>(unit.Refactor()), nullptr);
            kv::test::DeclareEventHandlerOf(unit, r);
        });
}

TEST(NXObjectRefactor, HeadersOfDeclaredRoutines) {
    TMorvelanRefactor refactor(nullptr);
    TsxRoutineInfo info;
    info.Name = "KeyDown";
    info.DeclareVariable("Sender", -1, 0, moNone)->TypeDecl = "TObject";
    info.DeclareVariable("Key", -1, 1, moVar)->TypeDecl = "Integer";
    info.ArgCount = 2;
    EXPECT_EQ(refactor.BuildRoutineHeader(&info), "void KeyDown(Sender: TObject; var Key: Integer)");
    info.IsFunction = true;
    info.SetResultTypeDecl("Boolean");
    EXPECT_EQ(refactor.BuildRoutineHeader(&info),
              "function KeyDown(Sender: TObject; var Key: Integer): Boolean;");
    // Without a unit nothing is declared.
    EXPECT_EQ(refactor.DeclareRoutine(QStringLiteral("P")), 0);
}
