// The product scripter: units by language, options,
// and two Base Language units in one scripter.

#include "languages/base/nxo_pascal_script.h"
#include "languages/basic/basic_script.h"
#include "languages/nxo/nxo_script.h"
#include "languages/product_scripter.h"

#include "engine/engine_errors.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(ProductScripter, UnitsByLanguage) {
    NXOScripter s(nullptr, slPascal);
    EXPECT_TRUE(s.OptionExplicit);
    EXPECT_TRUE(s.ShortBooleanEval);
    EXPECT_NE(dynamic_cast<TsxNXOPascalScript*>(s.CurrentScript()), nullptr);
    TsxScript* second = s.AddScript(slNXOPascal);
    EXPECT_NE(dynamic_cast<TsxNXOPascalScript*>(second), nullptr);
    // Adding a unit leaves the current one as it was, so the first unit, which the constructor
    // made, is still current here.
    EXPECT_EQ(s.CurrentScript(), s.Scripts(0));
    EXPECT_EQ(s.DefaultLanguage(), slPascal);
    EXPECT_NE(dynamic_cast<TsxBasicScript*>(s.AddScript(slBasic)), nullptr);
    EXPECT_NE(dynamic_cast<TsxNXOScript*>(s.AddScript(slNXObject)), nullptr);
    // The four are the constructor's own unit plus the three added above.
    EXPECT_EQ(s.ScriptCount(), 4);
}

TEST(ProductScripter, TwoBaseLanguageUnits) {
    NXOScripter s(nullptr, slPascal);
    TsxScript* lib = s.AddScript(slPascal);
    lib->SetUnitName(QStringLiteral("Lib"));
    lib->SetSourceText(QStringLiteral("function Twice(x: Integer): Integer;\r\n"
                                      "begin\r\n"
                                      "  Result := x * 2;\r\n"
                                      "end;\r\n"));
    // AddScript did not make Lib current, so this is the unit the constructor made, and Execute
    // below runs its main block: 20 + 1 gives 21.
    TsxScript* main = s.CurrentScript();
    main->SetUnitName(QStringLiteral("Main"));
    main->SetSourceText(
        QStringLiteral("var n: Integer;\r\nbegin\r\n  n := 20;\r\n  Result := n + 1;\r\nend."));
    EXPECT_EQ(s.Execute().AsInt64(), 21);
    // The other unit's routine runs by the unit's identity, as events call it.
    EXPECT_EQ(s.ExecuteSubroutine(QStringLiteral("[%1]Twice").arg(lib->UnitId()), 21).AsInt64(), 42);
    // An error in the second unit names it.
    lib->SetSourceText(
        QStringLiteral("function Twice(x: Integer): Integer;\r\nbegin\r\n  Result := x div 0;\r\nend;\r\n"));
    // The text was replaced without a call to Compile, and the routine call still has to run the
    // new text. FAIL covers a call that returns normally.
    try {
        s.ExecuteSubroutine(QStringLiteral("[%1]Twice").arg(lib->UnitId()), 21);
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        // Lib is not the current unit, so the message has to carry its name. The comparison covers
        // the start of the message and leaves open what follows.
        EXPECT_TRUE(e.OriginalMessage().startsWith(QStringLiteral("File library Lib: Division by zero")))
            << e.OriginalMessage().toStdString();
        // Rows count from 1: the header is row 1, begin is row 2, and the division is row 3.
        EXPECT_EQ(e.Row(), 3);
    }
}

} // namespace
