// The project list with the catalogue and the opening played by the test:
// tiles, marks, search, the launch and single-project rules, the session
// check, leaving a project and pulling the list down.
#include "tests/app/road_support.h"
#include "tests/support/window_mouse.h"

#include "cloud/catalogue_cache.h"
#include "cloud/cloud_statements.h"
#include "cloud/forms/project_list_item.h"
#include "platform/rtl/threads.h"
#include "platform/ui/edit.h"
#include "platform/ui/pull_down_refresh.h"
#include "platform/ui/scroll_box.h"
#include "platform/base/localization.h"
#include "platform/ui/text.h"
#include "shell/toast_frame.h"

namespace kv::test {
namespace {

// Runs the project list form against a host made of lambdas: they answer from the fixture's fields
// and note what the list asks for in Opened and Leaves. Creating the form already does the first
// fill, so a test that needs another first fill changes Catalogue or LaunchGuid before MakeList.
// Results are read from the tiles, the recorded dialogs and those two fields. A RefreshProjectList
// that passes the session check fills the list twice, and several expected counts rest on that.
TProjectInfo Project(const char* firm, const char* guid, const char* name) {
    TProjectInfo p;
    p.Firm_GUID = QString::fromLatin1(firm);
    p.Project_GUID = QString::fromLatin1(guid);
    p.Project_Name = QString::fromLatin1(name);
    p.Project_Title = p.Project_Name;
    return p;
}

// Only the GUID is set, since a project is matched with the member's firms by it.
TFirmInfo Firm(const char* guid) {
    TFirmInfo f;
    f.Firm_GUID = QString::fromLatin1(guid);
    return f;
}

// The host's lambdas capture the fixture and read its fields when called, so a test can change
// Catalogue or SessionAccepted between two refreshes.
class ProjectListTest : public RoadTest {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        OpenClientCache();
        // The same name under which the tests save cached parameters, so the list can find them
        // for its marks.
        UserInfo().UserName = QString::fromLatin1(kDemoMail);
        // Together with the projects below this covers three cases: F1 is an ordinary firm of the
        // member, KVASTARTER is the starter firm, and F9 is missing from the firms.
        Catalogue.Firms = {Firm("F1"), Firm("KVASTARTER")};
        Catalogue.Projects = {Project("F1", "P1", "Shop Floor"), Project("KVASTARTER", "P2", "Starter Kit"),
                              Project("F9", "P3", "Field Survey")};
        TProjectListHost& host = ProjectListHost();
        host.MainForm = nullptr;
        host.IsServiceReachable = [] { return false; };
        host.LoadCatalogue = [this](const QString&, bool) { return Catalogue; };
        host.CheckMemberSession = [this] { return SessionAccepted; };
        // Opening a project is replaced by noting its GUID. The index counts in ProjectList, so a
        // wrong index shows up as a wrong GUID.
        host.ProjectClicked = [this](TFrmProjectList* list, int index) {
            Opened.append(list->ProjectList[std::size_t(index)].Project_GUID);
        };
        host.LaunchProjectGuid = [this] { return LaunchGuid; };
        host.LeaveProject = [this] {
            ++Leaves;
            return true;
        };
    }
    void TearDown() override {
        // The form is freed before the base teardown, and the shared pointer is cleared so that
        // nothing later reaches the freed form.
        if (List) TObject::Free(List);
        FrmProjectList() = nullptr;
        RoadTest::TearDown();
    }
    TFrmProjectList* MakeList() {
        List = TCommonCustomForm::Create<TFrmProjectList>(Application());
        FrmProjectList() = List;
        return List;
    }
    // The middle of a tile, in the list form.
    TPointF TileCentre(int index) const {
        // Computed anew on each call, because searching and scrolling move the tiles.
        const TRectF r = List->Tiles[std::size_t(index)]->AbsoluteRect();
        return TPointF((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // A search hides tiles without removing them from Tiles, so the captions come in catalogue
    // order and a tile keeps its index while filtered.
    QStringList Visible() const {
        QStringList names;
        for (TProjectListItem* tile : List->Tiles)
            if (tile->Visible()) names.append(tile->Caption());
        return names;
    }

    TMemberCatalogue Catalogue;
    bool SessionAccepted = true;
    QString LaunchGuid;
    QStringList Opened;
    int Leaves = 0;
    TFrmProjectList* List = nullptr;
};

TEST_F(ProjectListTest, TilesCarryTheirProjectAndTheirMarks) {
    // Saved before the list is made, because the mark is set while the tiles are filled. Only P3
    // gets parameters, so only the third tile is marked.
    TCacheLib::SaveParams(QStringLiteral("P3"), QString::fromLatin1(kDemoMail), QStringLiteral("[[{}]]"));
    MakeList();
    ASSERT_EQ(List->Tiles.size(), 3u);
    EXPECT_FLOAT_EQ(List->ItemWidthValue, 200) << "(460 - 3 x 20) / 2";
    const TProjectListItem* shop = List->Tiles[0];
    // The tag is the tile's index in ProjectList, by which a click finds its project.
    EXPECT_EQ(shop->Tag(), 0);
    EXPECT_EQ(shop->DataText, QStringLiteral("F1|P1|Shop Floor"));
    EXPECT_EQ(shop->Tag1, 1) << "a project of the member's own firm";
    EXPECT_EQ(List->Tiles[1]->Tag1, 0) << "never for the starter firm";
    EXPECT_EQ(List->Tiles[2]->Tag1, 0) << "not a firm of the member";
    EXPECT_EQ(List->Tiles[2]->Detail6, QStringLiteral("1")) << "its parameters are cached";
    EXPECT_EQ(shop->Detail6, QStringLiteral("0"));
    EXPECT_FLOAT_EQ(shop->Height(), 200 + List->maxProjectNameHeight + 20);
    EXPECT_TRUE(Opened.isEmpty()) << "three projects open nothing by themselves";
    EXPECT_FALSE(List->AppSingleProject);
}

TEST_F(ProjectListTest, SearchMatchesTheNameInAnyCaseAndTheCacheMark) {
    // Gives Field Survey the mark "1" and leaves "0" on the others, which the search for "1"
    // relies on.
    TCacheLib::SaveParams(QStringLiteral("P3"), QString::fromLatin1(kDemoMail), QStringLiteral("[[{}]]"));
    MakeList();
    struct Case {
        const char* text;
        QStringList shown;
    };
    // The rows run in order on one list, so the last empty text, coming after "nothing", proves
    // that hidden tiles return. "S" finds all three because each name has an s somewhere, as in
    // "Survey".
    const Case cases[] = {
        {"", {"Shop Floor", "Starter Kit", "Field Survey"}},
        {"  FLOOR ", {"Shop Floor"}}, // trimmed, compared in lower case
        {"S", {"Shop Floor", "Starter Kit", "Field Survey"}},
        {"1", {"Field Survey"}}, // the cache mark is searched too
        {"kit", {"Starter Kit"}},
        {"nothing", {}},
        {"", {"Shop Floor", "Starter Kit", "Field Survey"}},
    };
    for (const Case& c : cases) {
        List->EdtSearch->SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(Visible(), c.shown) << c.text;
        // The shown tiles flow from the first place on, two to a row.
        int place = 0;
        for (TProjectListItem* tile : List->Tiles) {
            if (!tile->Visible()) continue;
            // Places count shown tiles only. Place 1 stands at 20 + 220 = 240 in the first row;
            // place 2 is back at 20, one tile height plus 20 further down.
            EXPECT_FLOAT_EQ(tile->Position()->X(), 20 + (place % 2) * (200 + 20)) << c.text;
            EXPECT_FLOAT_EQ(tile->Position()->Y(), 20 + (place / 2) * (tile->Height() + 20)) << c.text;
            ++place;
        }
    }
    List->EdtSearch->SetText(QStringLiteral("kit"));
    List->RefreshProjectList();
    EXPECT_EQ(Visible(), QStringList{QStringLiteral("Starter Kit")}) << "a reload keeps the search";
}

TEST_F(ProjectListTest, ALoneProjectOpensByItselfAndTheListClosesWithoutAsking) {
    Catalogue.Projects = {Project("F1", "P1", "Shop Floor")};
    MakeList();
    EXPECT_EQ(Opened, QStringList{QStringLiteral("P1")});
    EXPECT_TRUE(List->AppSingleProject);
    // No answer is queued: with AppSingleProject set the query agrees at once, while a list of
    // several projects asks first.
    EXPECT_TRUE(List->CloseQuery());
    EXPECT_TRUE(Dialogs.Requests().empty());
}

TEST_F(ProjectListTest, ATileOutsideTheListSaysSoAndOpensNothing) {
    MakeList();
    List->Show();
    TProjectListItem* tile = List->Tiles[0];
    // The size is 3 and the valid indices are 0 to 2, so this is the first one past the end.
    tile->SetTag(int(List->ProjectList.size()));
    List->ListProjectsClickItem(tile);
    EXPECT_TRUE(Opened.isEmpty());
    QStringList toasts;
    // The toast is found among the form's components. All of them are collected, so the comparison
    // also proves that there is just one.
    for (int i = 0; i < List->ComponentCount(); ++i)
        if (auto* toast = dynamic_cast<TToastFrame*>(List->Components(i))) toasts << toast->Txt->Text();
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Project index out of range")});
}

TEST_F(ProjectListTest, ClosingTheListAsksInItsTaskDialogAndOnlyYesCloses) {
    MakeList();
    Dialogs.Answer(FirstCustomButton + 1);
    EXPECT_FALSE(List->CloseQuery()) << "No";
    // Dismissing the dialog must count as No, so that only an explicit Yes closes the list.
    Dialogs.Answer(mrCancel);
    EXPECT_FALSE(List->CloseQuery()) << "closed without an answer";
    Dialogs.Answer(FirstCustomButton);
    EXPECT_TRUE(List->CloseQuery()) << "Yes";
    // Nothing was cleared in between, so three requests mean that each query asked anew.
    ASSERT_EQ(Dialogs.Requests().size(), 3u);
    EXPECT_EQ(Dialogs.Requests()[0].Kind, TDialogKind::dkTaskDialog);
    EXPECT_EQ(Dialogs.Requests()[0].Text, QStringLiteral("Are you sure you want to exit ?"));
    EXPECT_EQ(Dialogs.Requests()[0].CustomButtons, (QStringList{"Yes", "No"}));
}

TEST_F(ProjectListTest, TheLaunchProjectOpensAtTheFirstFillAfterAShowOnly) {
    // The blanks show that the GUID is trimmed before it is compared. With three projects nothing
    // opens by itself, so P3 can only come from here.
    LaunchGuid = QStringLiteral(" P3 ");
    MakeList();
    EXPECT_EQ(Opened, QStringList{QStringLiteral("P3")});
    List->RefreshProjectList();
    EXPECT_EQ(Opened.size(), 1) << "read once";

    // A launch project that is not in the list opens nothing, not even a
    // lone project.
    Catalogue.Projects = {Project("F1", "P1", "Shop Floor")};
    LaunchGuid = QStringLiteral("P404");
    // Showing the list makes it read the launch project once more; the refresh before this did
    // not.
    List->Show();
    // The first fill takes P404, finds no such project and opens nothing. The second has no launch
    // project left, so the lone P1 opens.
    List->RefreshProjectList();
    EXPECT_EQ(Opened.size(), 2) << "the second fill of the refresh applies the single-project rule";
    EXPECT_EQ(Opened.last(), QStringLiteral("P1"));
}

TEST_F(ProjectListTest, ARefusedSessionSendsTheUserBackToTheLogin) {
    // A session valid for another 3600 seconds, one hour, is stored so that its removal can be
    // observed.
    TCacheLib::SaveSession(QString::fromLatin1(kDemoMail), TokenExpiringAt(TCacheLib::NowUnixUtc() + 3600));
    MakeList();
    List->Show();
    SessionAccepted = false;
    List->RefreshProjectList();
    ASSERT_NE(FrmBaseLogin(), nullptr);
    EXPECT_TRUE(FrmBaseLogin()->Visible());
    EXPECT_FALSE(List->Visible());
    EXPECT_TRUE(List->Tiles.empty());
    TSessionInfo session;
    EXPECT_FALSE(TCacheLib::LoadSession(session)) << "the cached session is cleared";
    // The refusal brought up a login form, which TearDown's own lines do not free, so the test
    // frees it and clears the shared pointer.
    TObject::Free(FrmBaseLogin());
    FrmBaseLogin() = nullptr;
}

TEST_F(ProjectListTest, LeavingAsksAndReloadsTheListEitherWay) {
    MakeList();
    int fills = 0;
    // Installed after MakeList, so the first fill is not counted.
    ProjectListHost().LoadCatalogue = [&](const QString&, bool) {
        ++fills;
        return Catalogue;
    };
    Dialogs.Answer(mrNo);
    List->ListProjectsLongTapItem(List->Tiles[0]);
    // The tapped tile's firm and project are the current ones even though the answer was No.
    EXPECT_EQ(CurrentFirmGuid(), QStringLiteral("F1"));
    EXPECT_EQ(CurrentProjectGuid(), QStringLiteral("P1"));
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Leave Project?")});
    EXPECT_EQ(Leaves, 0);
    EXPECT_EQ(fills, 2) << "No still reloads (the refresh fills twice)";

    Dialogs.Answer(mrYes);
    // The tile is fetched from Tiles again, because the reload after the first question has
    // refilled the list.
    List->ListProjectsLongTapItem(List->Tiles[2]);
    EXPECT_EQ(Leaves, 1);
    EXPECT_EQ(CurrentProjectGuid(), QStringLiteral("P3"));
    EXPECT_EQ(fills, 4);
    // The current firm and project live outside the fixture, so they are reset for the tests that
    // follow.
    SetCurrentFirmGuid(QString());
    SetCurrentProjectGuid(QString());
}

TEST_F(ProjectListTest, PullingTheTilesDownFromTheTopReloadsAndFiltersAgainHalfASecondLater) {
    // Six projects, two to a row, give three rows, enough for the list to scroll further down in
    // this test.
    Catalogue.Projects = {Project("F1", "P1", "Shop Floor"), Project("KVASTARTER", "P2", "Starter Kit"),
                          Project("F9", "P3", "Field Survey"), Project("F1", "P4", "Kit Room"),
                          Project("F1", "P5", "Yard"), Project("F1", "P6", "Dock")};
    MakeList();
    List->Show();
    int fills = 0;
    ProjectListHost().LoadCatalogue = [&](const QString&, bool) {
        ++fills;
        return Catalogue;
    };
    TPullDownRefreshPanel* pull = List->ListProjects->PullDownRefreshPanel();
    const struct {
        const char* Why;
        float Down;
        int Fills;
    } pulls[] = {
        {"short of the panel", 40, 0},
        {"past the panel: the refresh fills twice", 150, 2},
    };
    for (const auto& p : pulls) {
        fills = 0;
        const TPointF from = TileCentre(0);
        QString held;
        // The callback reads the caption during the drag, because the panel is idle again once the
        // call returns.
        DragWithMouse(List, from, {TPointF(from.X, from.Y + p.Down)}, [&] { held = pull->Caption(); });
        EXPECT_EQ(held.trimmed(), QStringLiteral("Refreshing ...")) << p.Why;
        EXPECT_EQ(fills, p.Fills) << p.Why;
        EXPECT_TRUE(Opened.isEmpty()) << p.Why << ": a pull opens no tile";
        EXPECT_EQ(pull->State(), TPullDownState::Idle) << p.Why << ": the fill stopped the panel";
        EXPECT_FLOAT_EQ(TileCentre(0).Y, from.Y) << p.Why;
    }

    // Scrolled away from the top, the wheel scrolls and a pull does nothing.
    WheelWithMouse(List, TileCentre(0), -120);
    ASSERT_GT(List->ListProjects->ViewportPosition().Y, 0);
    fills = 0;
    const TPointF from = TileCentre(2);
    DragWithMouse(List, from, {TPointF(from.X, from.Y + 150)});
    EXPECT_EQ(fills, 0);
    EXPECT_TRUE(Opened.isEmpty());
    // One notch back must reach exactly zero, since the pull that follows only works from the top.
    WheelWithMouse(List, TileCentre(2), 120);
    ASSERT_EQ(List->ListProjects->ViewportPosition().Y, 0);

    // The search filter is applied once more after the refresh: a tile shown
    // meanwhile goes again.
    List->EdtSearch->SetText(QStringLiteral("kit"));
    // With "kit" in the search, tile 1, Starter Kit, is the first one shown; tile 0 is hidden.
    const TPointF kit = TileCentre(1);
    DragWithMouse(List, kit, {TPointF(kit.X, kit.Y + 150)});
    // Shop Floor does not match "kit", so only a later run of the filter can hide it again.
    List->Tiles[0]->SetVisible(true);
    // The order matters: first the delayed task in the pool must end, then CheckSynchronize runs
    // what it handed to this thread, the filter included.
    TaskPool().waitForDone();
    CheckSynchronize();
    EXPECT_EQ(Visible(), (QStringList{"Starter Kit", "Kit Room"}));

    // A plain click still opens its project.
    ClickWithMouse(List, TileCentre(1));
    // Opened is never cleared in this test, so a single entry also proves that none of the drags
    // opened a project.
    EXPECT_EQ(Opened, QStringList{QStringLiteral("P2")});
}

} // namespace
} // namespace kv::test
