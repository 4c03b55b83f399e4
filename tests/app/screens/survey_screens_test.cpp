// The survey a project's script starts: its start page and a question
// page; and the report screen, on the stand-in's surveys project.

#include "business/report_form.h"
#include "tests/app/screens/screen_looks.h"
#include "tests/business/pollquiz_fixture.h"

namespace kv::test {
namespace {

class SurveyScreens : public PollquizTest {
protected:
    void TearDown() override {
        if (TFrmReport* screen = ReportScreen()) TObject::Free(screen);
        PollquizTest::TearDown();
    }
};

TEST_F(SurveyScreens, TheStartPageAndAQuestion) {
    TFrmPollquizAnswers* form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(SpinUntilIdle());
    LookAtScreen(form, QStringLiteral("survey-start"));
    form->BtnStartSurvey->Click();
    ASSERT_TRUE(SpinUntilIdle());
    LookAtScreen(form, QStringLiteral("survey-question"));
}

TEST_F(SurveyScreens, TheReport) {
    TFrmReport* screen = ShowReportScreen();
    ASSERT_TRUE(SpinUntilIdle());
    LookAtScreen(screen, QStringLiteral("report"));
}

} // namespace
} // namespace kv::test
