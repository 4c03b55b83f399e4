// The open project's model: the setters' floors, the timer that runs the
// project's timer script on the timer service's clock, and NewProject
// freeing everything the last project owned.

#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/timer.h"
#include "shell/project_model.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks the limits in the project model's setters, the project timer running its script, and the
// release of everything a project owned. Timers run on a manual clock whose TimerCount covers only
// enabled timers, so it shows both switching and clean-up. Script errors are gathered as strings,
// which makes a failing script a handy run counter. NewProject replaces the current project, and
// live object counts before and after show what was freed.
TEST(ProjectModel, TheLocationRefreshNeverDropsBelowTenSecondsAndZeroIntervalMeansAMinute) {
    TLocation location;
    EXPECT_EQ(location.LocationValue, QStringLiteral("0|0"));
    EXPECT_EQ(location.RefreshTimePerMS(), 10000);
    EXPECT_FALSE(location.IsActive());
    // The floor applies to everything below 10000, negative values included: 9999 reads back as
    // 10000, and 10000 stays as it is.
    const struct {
        std::int32_t Set, Read;
    } refresh[] = {{0, 10000}, {5000, 10000}, {9999, 10000}, {10000, 10000}, {60000, 60000}, {-1, 10000}};
    for (const auto& row : refresh) {
        location.SetRefreshTimePerMS(row.Set);
        EXPECT_EQ(location.RefreshTimePerMS(), row.Read) << row.Set;
    }
    location.SetIsActive(true);
    EXPECT_TRUE(location.IsActive());

    // Created before the project timer, so that the timer registers with this clock.
    TManualTimerService clock;
    TProjectTimer timer;
    EXPECT_FALSE(timer.IsActive()) << "a new project timer waits for its script";
    // Only zero is replaced; an interval of 1 ms is kept, so unlike the location refresh there is
    // no lower limit.
    for (const auto& [set, read] : {std::pair{0u, 60000u}, {1u, 1u}, {250u, 250u}, {60000u, 60000u}}) {
        timer.SetInterval(set);
        EXPECT_EQ(timer.Interval(), read) << set;
        EXPECT_EQ(timer.Timer()->Interval(), int(read)) << "the platform timer has it";
    }
    timer.SetIsActive(true);
    EXPECT_TRUE(timer.Timer()->Enabled());
    EXPECT_EQ(clock.TimerCount(), 1);
    timer.SetIsActive(false);
    EXPECT_EQ(clock.TimerCount(), 0);
}

class ProjectTimerTick : public ::testing::Test {
protected:
    void SetUp() override {
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            // The lambda holds this fixture's address, so TearDown has to clear the reporter
            // before the fixture is destroyed.
            Reports << (E ? E->Message() : text);
        });
        ResetScriptEnvironment();
    }
    void TearDown() override {
        // Runs even when a test has already freed its project, and comes before the environment is
        // freed.
        FreeProject();
        FreeScriptEnvironment();
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }

    QTemporaryDir FRoot;
    TManualTimerService Clock;
    QStringList Reports;
};

TEST_F(ProjectTimerTick, EachTickRunsTheScriptUnlessTheBreakIsSetAndAlwaysClearsProgress) {
    TProject* project = NewProject();
    TProjectTimer* timer = project->Timer();
    AppObject()->FProjectTimer = timer->Timer();
    // A failing script shows each run as one report.
    timer->ScriptText = QStringLiteral("begin Result := 1 div 0 end.");
    timer->SetInterval(1000);

    timer->TimerProgressBreak = true;
    timer->SetIsActive(true);
    // Three ticks pass without a report although the timer is enabled: the break skips the script
    // and does not stop the timer.
    Clock.Advance(3000);
    EXPECT_TRUE(Reports.isEmpty()) << "the break holds every tick";

    timer->TimerProgressBreak = false;
    // Set by hand, so that finding it false after the tick proves the flag was cleared even though
    // the script raised.
    timer->TimerProgressIn = true;
    Clock.Advance(1000);
    EXPECT_EQ(Reports.size(), 1);
    EXPECT_FALSE(timer->TimerProgressIn) << "cleared after a run that raised";
    EXPECT_FALSE(timer->IsActive()) << "a failing timer script switches its timer off";
    // Five more intervals would add five reports if the timer were still on.
    Clock.Advance(5000);
    EXPECT_EQ(Reports.size(), 1);

    // A working script keeps the timer going.
    timer->ScriptText = QStringLiteral("var x; begin x := 1 end.");
    // The failure switched the timer off, so it has to be started again.
    timer->SetIsActive(true);
    Clock.Advance(2000);
    EXPECT_EQ(Reports.size(), 1);
    EXPECT_TRUE(timer->IsActive());
}

TEST_F(ProjectTimerTick, ANewProjectFreesTheLastOneWithItsTimerAndAssets) {
    EXPECT_FALSE(HasProject());
    const std::size_t before = LiveObjectCount();
    TProject* first = NewProject();
    first->Assets()->Add(new TAsset(QStringLiteral("https://x/a.png"), QStringLiteral("a.png"), 1));
    first->Assets()->Add(new TAsset(QString(), QStringLiteral("b.bin"), 2));
    first->Timer()->SetIsActive(true);
    const std::size_t withFirst = LiveObjectCount();
    EXPECT_EQ(Clock.TimerCount(), 1);

    TProject* second = NewProject();
    EXPECT_EQ(CurrentProject(), second);
    // The second project has the same parts as the first except for the two assets, hence exactly
    // two objects fewer.
    EXPECT_EQ(LiveObjectCount(), withFirst - 2) << "the assets went with their project";
    EXPECT_EQ(Clock.TimerCount(), 0) << "the first project's platform timer is gone";
    EXPECT_EQ(second->Assets()->Count(), 0);

    FreeProject();
    EXPECT_FALSE(HasProject());
    EXPECT_EQ(CurrentProject(), nullptr);
    // Back at the count taken before the first project, so neither project left an object behind.
    EXPECT_EQ(LiveObjectCount(), before);
}

} // namespace
