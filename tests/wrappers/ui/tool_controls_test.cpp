// The number box's own step buttons, the bare component's texts, the
// switch's presentation, the motion sensor's directions from a fed
// backend, the date edit's text and the skinned edit's null test.

#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/reflection.h"
#include "platform/packs/skin_material.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/fake_motion_sensor.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/skin_edit_wrapper.h"
#include "wrappers/ui/tool_controls.h"

#include <gtest/gtest.h>

using namespace kv;

// Drives each control directly through its own methods, with a form only where drawing is checked.
// The sensor tests put a fake backend in place before the sensor is activated, then feed it
// readings or look at what it started. The date and edit tests change the process-wide format
// settings, so they save them first and put them back at the end.
TEST(ToolControls, TheNumberBoxStepsBetweenMinAndMaxByItsButtons) {
    TKvNumberBox box(nullptr);
    EXPECT_EQ(box.Text(), QStringLiteral("0"));
    EXPECT_EQ(box.Increase()->Text(), QStringLiteral("+"));
    EXPECT_EQ(box.Decrease()->Text(), QStringLiteral("-"));
    // The range is 0 to 100 in steps of 1: at either end a step further leaves the number alone,
    // and 99 can still reach 100.
    const struct {
        double Start;
        bool Up;
        const char* Text;
    } rows[] = {{100, true, "100"}, {0, false, "0"}, {5, true, "6"}, {5, false, "4"}, {99, true, "100"}};
    for (const auto& row : rows) {
        box.SetValue(row.Start);
        // The button passed in tells the direction, as it would when it is the sender of a click.
        box.NumberBoxStep(row.Up ? box.Increase() : box.Decrease());
        EXPECT_EQ(box.Text(), QString::fromLatin1(row.Text)) << row.Start << (row.Up ? " +" : " -");
    }
    // Cleared text shows as 0 in the platform's box, so "+" gives 1.
    box.SetValue(0);
    box.SetText(QString());
    box.NumberBoxStep(box.Increase());
    EXPECT_EQ(box.Text(), QStringLiteral("1"));
}

TEST(ToolControls, TheNumberBoxShowsItsNumberBetweenItsButtons) {
    test::TFormFixture form(200, 40);
    auto* box = new TKvNumberBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(0, 0, 120, 30);
    EXPECT_FALSE(box->HitTest()) << "only the buttons take the pointer";
    EXPECT_EQ(box->Increase()->SelfOwnMaterial()->DrawCaptionParam()->FontSize, 16);
    // A one-digit number: drawn clear of the 20-wide buttons at both ends.
    for (const double value : {7.0, 42.0}) {
        box->SetValue(value);
        const QImage shot = test::Render(form.get());
        int inked = 0;
        // Scans only x 24 to 95 of the 120-wide box, clear of the buttons at 0 to 19 and 100 to
        // 119, so their plus and minus signs cannot count as the number's ink.
        for (int y = 4; y < 26; ++y)
            for (int x = 24; x < 96; ++x) inked += qGray(shot.pixel(x, y)) < 110;
        EXPECT_GT(inked, 5) << value;
    }
}

TEST(ToolControls, TheBareComponentTellsItsNameClassAndVersion) {
    TkvControl control(nullptr);
    control.SetComponentName(QStringLiteral("Helper"));
    EXPECT_EQ(control.ComponentName(), QStringLiteral("Helper"));
    // Looks the method up by reflection; the list must not be empty before its front is used.
    const auto className = GetMethods(TkvControl::StaticClass(), u"ClassName");
    ASSERT_FALSE(className.empty());
    EXPECT_TRUE(className.front()->IsClassMethod());
    EXPECT_EQ(className.front()->Invoke(&control, {}).AsString(), QStringLiteral("TkvControl"));
    // Each part is written as it is, so a negative one keeps its sign.
    EXPECT_EQ(TkvControl::GetVersionNumber(1, 2, 0, -3), QStringLiteral("1.2.0.-3"));
    TKvSwitch toggle(nullptr);
    EXPECT_EQ(toggle.StyleLookup(), QStringLiteral("Switch-style"));
}

TEST(ToolControls, TheMotionSensorTellsDirectionsFromAHundredfoldReading) {
    // Declared before the sensor, so the fake backend is there when the sensor starts and is
    // destroyed after it.
    kv::test::TFakeMotionSensors sensors;
    TKvMotionSensor sensor(nullptr);
    sensor.SetActive(true);
    ASSERT_TRUE(sensors.Last());
    EXPECT_EQ(sensor.State(), TSensorState::Ready);
    // A reading is multiplied by 100 and compared with 11: 0.12 gives 12, so X tells 2 and Y tells
    // 1, while -0.2 gives -20 and the two swap. Anything from -11 to 11 is 0.
    const struct {
        double Acceleration;
        int DirectionX; // the same reading on X
        int DirectionY; // and on Y, counted the other way round
    } rows[] = {
        {0, 0, 0},    {0.1, 0, 0},   {-0.1, 0, 0}, // 10 after scaling is not beyond 11
        {0.11, 0, 0}, {-0.11, 0, 0},               // nor is 11 itself
        {0.12, 2, 1}, {0.2, 2, 1},   {-0.2, 1, 2}, {1, 2, 1}, {-1, 1, 2},
    };
    for (const auto& row : rows) {
        // Both axes get the same reading, so one row checks the two opposite ways of counting.
        sensors.Last()->Feed(row.Acceleration, row.Acceleration);
        EXPECT_DOUBLE_EQ(sensor.SensorAccelerationX(), row.Acceleration);
        EXPECT_DOUBLE_EQ(sensor.SensorAccelerationY(), row.Acceleration);
        EXPECT_EQ(sensor.GetDirectionX(), row.DirectionX) << row.Acceleration;
        EXPECT_EQ(sensor.GetDirectionY(), row.DirectionY) << row.Acceleration;
    }
    // Stopped, it reads nothing.
    sensor.SetActive(false);
    EXPECT_DOUBLE_EQ(sensor.SensorAccelerationX(), 0);
    EXPECT_EQ(sensor.GetDirectionX(), 0);
}

TEST(ToolControls, AMotionSensorWithoutADeviceReadsZeroAndSaysSo) {
    // The empty array stands for a machine with no accelerometer.
    kv::test::TFakeMotionSensors none(TSensorArray{});
    TKvMotionSensor sensor(nullptr);
    int changes = 0;
    auto changed = [&](TObject*) { ++changes; };
    sensor.OnStateChanged = TNotifyEvent::Callable(&changed);
    sensor.SetActive(true);
    EXPECT_EQ(sensor.State(), TSensorState::NoData);
    EXPECT_EQ(changes, 0) << "nothing changed: there was never a sensor";
    // Even when the backend delivers a reading, a sensor that found no device must go on telling
    // 0.
    none.Last()->Feed(0.5, -0.5);
    EXPECT_DOUBLE_EQ(sensor.SensorAccelerationX(), 0);
    EXPECT_EQ(sensor.GetDirectionY(), 0);
}

TEST(ToolControls, TheSensorChoosingHandlerPicksWhichAccelerometerStarts) {
    kv::test::TFakeMotionSensors sensors({QStringLiteral("a"), QStringLiteral("b")});
    TKvMotionSensor sensor(nullptr);
    TSensorArray offered;
    // The index comes by reference, preset to 0, and what the handler leaves in it decides which
    // sensor starts. The offered list is copied so it can be compared after activation.
    auto choose = [&](TObject*, const TSensorArray& list, int& index) {
        offered = list;
        EXPECT_EQ(index, 0) << "the first unless the handler picks another";
        index = 1;
    };
    sensor.OnSensorChoosing = TSensorChoosingEvent::Callable(&choose);
    sensor.SetActive(true);
    EXPECT_EQ(offered, (TSensorArray{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(sensors.Last()->Started, QStringLiteral("b"));
}

TEST(ToolControls, TheDateEditTellsItsDateInTheUsersFormat) {
    TFormatSettings& fs = FormatSettings();
    // The settings are held by reference, so a full copy is needed to restore them for later
    // tests.
    const TFormatSettings saved = fs;
    fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.DateSeparator = u'.';
    TKvDateEdit edit(nullptr);
    edit.SetDate(EncodeDate(2026, 3, 9));
    EXPECT_EQ(edit.DateStr(), QStringLiteral("09.03.2026"));
    // Adding 14:05 makes only a fraction of a day, so the date shown must not change.
    edit.SetDate(EncodeDate(2026, 3, 9) + EncodeTime(14, 5, 0, 0));
    EXPECT_EQ(edit.DateStr(), QStringLiteral("09.03.2026")) << "the edit keeps the date part only";
    fs = saved;
}

TEST(ToolControls, TheSkinnedEditReadsItsTextByItsFieldType) {
    TFormatSettings& fs = FormatSettings();
    const QChar saved = fs.DecimalSeparator;
    fs.DecimalSeparator = u',';
    TKvSkinFMXEdit edit(nullptr);
    // With a comma as the decimal separator this reads as zero, which counts as null in a float
    // field but not in a text field.
    edit.SetText(QStringLiteral("0,0"));
    EXPECT_FALSE(edit.IsNull()) << "a text field holds a text";
    edit.SetRzTypeOfField(taFloat);
    EXPECT_TRUE(edit.IsNull());
    // The outer spaces are ignored, and 0,5 is read with the comma set above.
    edit.SetText(QStringLiteral(" 0,5 "));
    EXPECT_FALSE(edit.IsNull());
    EXPECT_DOUBLE_EQ(edit.GetAsFloat(), 0.5);
    // A lone sign is not a number yet and reads as 0 instead of failing.
    edit.SetText(QStringLiteral("+"));
    EXPECT_DOUBLE_EQ(edit.GetAsFloat(), 0);
    // The text is still the lone plus sign, yet a date field does not report null.
    edit.SetRzTypeOfField(taDate);
    EXPECT_FALSE(edit.IsNull()) << "other types are never null";
    fs.DecimalSeparator = saved;
}
