// The answering screen opened from a list screen of pollquizzes, as the list
// opens it (its form as back form, no scripts): the caption and breadcrumb
// come from the list, and a successful post reloads the list.

#include "tests/business/pollquiz_fixture.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"

using namespace kv;
using namespace kv::test;

namespace kv::test {

// What the answering screen reads of a list screen of pollquizzes: its
// selection values, its breadcrumb label and its refresh button.
class TFrmPollquiz : public TForm {
    KV_OBJECT(TFrmPollquiz, TForm)
public:
    explicit TFrmPollquiz(TComponent* AOwner) : TForm(AOwner, 0) {
        SetCaption(QStringLiteral("Surveys"));
        LblBrowse = new TLabel(this);
        LblBrowse->SetName(QStringLiteral("LblBrowse"));
        LblBrowse->SetParent(this);
        LblBrowse->SetHeight(24);
        ImgRefresh = new TImage(this);
        ImgRefresh->SetName(QStringLiteral("ImgRefresh"));
        ImgRefresh->SetParent(this);
        // Binding the click to a counter lets the test see a reload as a number, without loading a
        // real list.
        ImgRefresh->OnClick = TNotifyEvent::Bind<&TFrmPollquiz::Reload>(this);
    }
    void Reload(TObject*) { ++Reloads; }
    QString FormGUIDFieldValue;
    QString FormSelectedFilter;
    QString FormNameFieldValue;
    TLabel* LblBrowse;
    TImage* ImgRefresh;
    int Reloads = 0;
};

// The three selection values are registered here by name. The label and the refresh image are not
// in this block; they carry component names set in the constructor instead.
KV_REFLECT(TFrmPollquiz) {
    c.Field("FormGUIDFieldValue", &TFrmPollquiz::FormGUIDFieldValue);
    c.Field("FormSelectedFilter", &TFrmPollquiz::FormSelectedFilter);
    c.Field("FormNameFieldValue", &TFrmPollquiz::FormNameFieldValue);
}

} // namespace kv::test

namespace {

class PollquizFromList_ : public PollquizTest {
protected:
    void SetUp() override {
        PollquizTest::SetUp();
        // The list is created without an owner, so TearDown has to free it.
        List = TCommonCustomForm::Create<TFrmPollquiz>(nullptr);
        List->FormGUIDFieldValue = QStringLiteral("PQ-LOCKED");
        List->FormSelectedFilter = QStringLiteral("Pollquiz_GUID='PQ-LOCKED'");
        List->FormNameFieldValue = QStringLiteral("Locked Poll");
        List->Show();
    }
    // The order matters: the base waits for the task pool to fall idle and frees the answering
    // screen, which was given this list as its back form. Freeing the list first could leave that
    // screen or a late task with a dead form.
    void TearDown() override {
        PollquizTest::TearDown();
        TObject::Free(List);
    }
    TFrmPollquiz* List = nullptr;
};

TEST_F(PollquizFromList_, TheListGivesCaptionAndBreadcrumbAndIsReloadedAfterThePost) {
    const struct {
        const char* breadcrumb;
        const char* shown;
    } cases[] = {
        {"Pollquizs", "Pollquizs\\Locked Poll"},
        {"", ">>Locked Poll"}, // a list without a breadcrumb of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.breadcrumb);
        List->LblBrowse->SetText(QString::fromLatin1(c.breadcrumb));
        // Select leaves its default name "Survey" in the selected record while the list holds
        // "Locked Poll". The breadcrumb expected below therefore proves that the name is taken
        // from the list.
        Select(QStringLiteral("T-LIST"), QStringLiteral("PQ-LOCKED"));
        // The empty strings stand where a project script passes the names of its three routines.
        ShowPollquizAnswers(List, QString(), QString(), QString());
        TFrmPollquizAnswers* form = FrmPollquizAnswers();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), QStringLiteral("Surveys Answers"));
        EXPECT_EQ(form->LblBrowse->Text(), QString::fromLatin1(c.shown));
        EXPECT_TRUE(form->PnlBrowse->Visible());
        EXPECT_EQ(form->PnlBrowse->Height(), form->LblBrowse->Height() + 10);
        EXPECT_EQ(form->BackFormGUIDFiledValue, QStringLiteral("PQ-LOCKED"));
        EXPECT_EQ(form->BackFormSelectedFilter, QStringLiteral("Pollquiz_GUID='PQ-LOCKED'"));
    }

    // The screen opened by the last case is still up, and the rest of the test answers and posts
    // on it.
    TFrmPollquizAnswers* form = FrmPollquizAnswers();
    form->BtnStartSurvey->Click();
    TComponent* row = form->VertSCThreadFields->FindComponent(QStringLiteral("LytChoice_0"));
    ASSERT_NE(row, nullptr);
    ObjectAs<TCheckControl>(row->FindComponent(QStringLiteral("SelectionChoice_0")))->SetIsChecked(true);
    form->BtnNext->Click();
    form->BtnSendSurvey->Click();
    // The post finishes on a task, so the screen hides some time after the click and has to be
    // waited for.
    ASSERT_TRUE(SpinUntil([&] { return !form->Visible(); }));
    // The screen was opened twice but posted once, so a count of 1 also shows that opening does
    // not reload the list.
    EXPECT_EQ(List->Reloads, 1);
    // The sleep is recorded instead of spent. A Mark call would add an entry to the same list, so
    // equality rules that out too.
    EXPECT_EQ(PollquizEvents(), QStringList{"sleep 1500"}) << "no scripts from a list";
}

} // namespace
