// The number box's own step buttons, the bare component's texts and the
// switch's presentation.

#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/tool_controls.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(ToolControls, TheNumberBoxStepsBetweenMinAndMaxByItsButtons) {
    TKvNumberBox box(nullptr);
    EXPECT_EQ(box.Text(), QStringLiteral("0"));
    EXPECT_EQ(box.Increase()->Text(), QStringLiteral("+"));
    EXPECT_EQ(box.Decrease()->Text(), QStringLiteral("-"));
    const struct {
        double Start;
        bool Up;
        const char* Text;
    } rows[] = {{100, true, "100"}, {0, false, "0"}, {5, true, "6"}, {5, false, "4"}, {99, true, "100"}};
    for (const auto& row : rows) {
        box.SetValue(row.Start);
        box.NumberBoxStep(row.Up ? box.Increase() : box.Decrease());
        EXPECT_EQ(box.Text(), QString::fromLatin1(row.Text)) << row.Start << (row.Up ? " +" : " -");
    }
    // Cleared text shows as 0 in the platform's box, so "+" gives 1.
    box.SetValue(0);
    box.SetText(QString());
    box.NumberBoxStep(box.Increase());
    EXPECT_EQ(box.Text(), QStringLiteral("1"));
}

TEST(ToolControls, TheBareComponentTellsItsNameClassAndVersion) {
    TkvControl control(nullptr);
    control.SetComponentName(QStringLiteral("Helper"));
    EXPECT_EQ(control.ComponentName(), QStringLiteral("Helper"));
    EXPECT_EQ(control.GetClassName(), QStringLiteral("TkvControl"));
    EXPECT_EQ(TkvControl::GetVersionNumber(1, 2, 0, -3), QStringLiteral("1.2.0.-3"));
    TKvSwitch toggle(nullptr);
    EXPECT_EQ(toggle.StyleLookup(), QStringLiteral("Switch-style"));
}
