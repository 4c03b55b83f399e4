// The survey answering screen opened by a script (Kavrena.CallPollQuizAnswers)
// against the "surveys" world: the statements of the opening, the options
// (limit, per-member limit, locks), the steps through a question, a grid
// and a fill-in question, the required rules, and sending with its hooks.

#include "tests/business/pollquiz_fixture.h"
#include "tests/business/typed_number_cases.h"
#include "tests/support/ui_environment.h"

#include "environment/param_value.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "shell/result_frames.h"
#include "wrappers/ui/layout_wrappers.h"
#include "platform/rtl/date_time.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/tool_controls.h"

#include <QFile>

using namespace kv;
using namespace kv::test;

namespace {

// Takes the survey answering screen through its pages as a member would: start, questions and
// grids, finish, send. What comes out is read from the screen's labels and dialogs, from the
// statements it sent and from the tables those statements changed. The helpers find controls by
// name or grid position through Form, so a test has to set Form from OpenFromScript before using
// them. Sending works in the background, so tests wait for a visible effect, such as the form
// hiding, before they read the tables. Most expected numbers come from the survey T-SURVEY: one
// question, a grid of four rows and a fill-in question, six in all.
class PollquizAnswers_ : public PollquizTest {
protected:
    // The selection control of choice row n of the question shown.
    TCheckControl* Choice(int n) const {
        // Rows are counted from 0 and carry their number in the name, so the first choice is
        // SelectionChoice_0 inside LytChoice_0. A row that does not exist gives null, which tests
        // check first where the row itself is in question.
        TComponent* row = Form->VertSCThreadFields->FindComponent(QStringLiteral("LytChoice_%1").arg(n));
        return row ? ObjectAs<TCheckControl>(row->FindComponent(QStringLiteral("SelectionChoice_%1").arg(n))) : nullptr;
    }
    // The same search for a row's one-line editor. Memo and date rows name their editors
    // MemoChoice_n and DateEdit_n, so a test that needs those looks them up itself.
    TKvProEdit* Edit(int n) const {
        TComponent* row = Form->VertSCThreadFields->FindComponent(QStringLiteral("LytChoice_%1").arg(n));
        return row ? ObjectAs<TKvProEdit>(row->FindComponent(QStringLiteral("EdtChoice_%1").arg(n))) : nullptr;
    }
    // Takes the column before the row. Column 0 holds the row labels and the question rows start
    // at 1, so Cell(3, 1) is the third tick column of the first question row. A place without a
    // tick control gives null.
    TCheckControl* Cell(int column, int row) const {
        return ObjectAs<TCheckControl>(Form->GridPanelSurvey->ControlAt(column, row));
    }
    // Reads the text in column 0, where a grid row shows its number and question; a cell without a
    // label gives an empty string.
    QString RowLabel(int row) const {
        auto* label = ObjectAs<TKvProLabel>(Form->GridPanelSurvey->ControlAt(0, row));
        return label ? label->Text() : QString();
    }
    // Turns the visible layout into a number: 0 is the start page, 1 a single question, 2 the
    // finish page and 3 a grid, with -1 when none shows. The first visible one wins. The tests
    // compare with these numbers, so the order of the array must not change.
    int Page() const {
        const TLayout* pages[] = {Form->LytStartSurvey, Form->LytSurveyBody, Form->LytFinishSurvey, Form->LytGridBody};
        for (int i = 0; i < 4; ++i)
            if (pages[i]->Visible()) return i;
        return -1;
    }
    QString Counter() const { return Form->LblRecordCount->Text(); }
    // The survey thread from the start page to the fill-in question, the
    // grid's first row ticked in its third column.
    void AnswerUpToTheLastQuestion() {
        // The step relies on the first question being answered already by the saved ticks, since
        // that question is required. A thread without saved answers would be held on it.
        Form->BtnStartSurvey->Click();
        Form->BtnNext->Click();
        Cell(3, 1)->SetIsChecked(true);
        Form->BtnGridNext->Click();
        // One question, four grid rows and the fill-in question make 1 + 4 + 1 = 6. A failure here
        // ends only this helper, and the calling test goes on.
        ASSERT_EQ(Counter(), QStringLiteral("6/6"));
    }
    // The newest answer row whose column holds the value.
    nlohmann::json AnswerRow(const std::string& column, const std::string& value) const {
        // The loop does not stop at the first match but overwrites it, so the last matching row in
        // table order is returned. Without a match the result stays a null value, which tests use
        // to show that an answer was not stored. The string check comes first, so rows where the
        // column is missing or not text are passed over.
        nlohmann::json found;
        for (const auto& row : Table("t_PollquizAnswers"))
            if (row.value(column, nlohmann::json()).is_string() && row[column] == value) found = row;
        return found;
    }

    // Null until a test stores the opened form here. The helpers use it without a check, which is
    // why the tests stop with a fatal ASSERT_NE right after opening.
    TFrmPollquizAnswers* Form = nullptr;
};

// Covers what the opening sends and shows before any answer is given: one save of the thread, the
// reads for answers, poll and completed threads, and the start page. Filters are compared as text,
// so a changed blank or another order of conditions fails the test even if the meaning is the
// same.
TEST_F(PollquizAnswers_, TheOpeningSavesTheThreadFirstAndReadsTheOptionsWithTheExactFilters) {
    Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Page(), 0);
    // The first number counts completed threads, the second is the limit.
    EXPECT_EQ(Form->LblSurveyLimit->Text(), QStringLiteral("2 / 5")) << "the deleted completed thread does not count";
    // The start page's two titles as they are drawn: white, bold, 19 and 30.
    for (auto [label, size] : {std::pair{Form->LblSurveyName, 19.0f}, std::pair{Form->LblSurveyLimit, 30.0f}}) {
        TFont font;
        label->ResultingFont(font);
        EXPECT_EQ(font.Size(), size) << label->Name().toStdString();
        EXPECT_TRUE(font.Style().Contains(fsBold)) << label->Name().toStdString();
        EXPECT_EQ(label->ResultingFontColor(), TAlphaColors::White) << label->Name().toStdString();
    }
    EXPECT_EQ(Form->Caption(), QStringLiteral("Pollquiz Threads"));
    EXPECT_FALSE(Form->PnlBrowse->Visible()) << "a script's form is no list screen";
    EXPECT_FALSE(Form->stopGoBack);
    EXPECT_FALSE(Form->pollQuizLock);

    // Exactly one save is expected for one opening. The comparison ends where the customer's value
    // would begin, so it fixes the first fields and their order but not the rest of the record.
    const QStringList saves = StatementsOf("PrgProc_SG_Cloud_InsertUpdatePThread");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves[0].contains(QStringLiteral(
        R"([{"Thread_GUID":"T-SURVEY","Thread_Code":"T-SURVEY-C","Thread_Name":"Thread","Thread_Customer_GUID":)")))
        << saves[0].toStdString();
    struct Case {
        const char* proc;
        const char* filter;
    } const cases[] = {
        {"PrgProc_SG_Cloud_ListOfFirmProjectPollquizAnswers",
         "Thread_GUID='T-SURVEY' AND Pollquiz_GUID='PQ-SURVEY' AND ISNULL(PollquizAnswers.Rec_Deleted,0)=0"},
        {"PrgProc_SG_Cloud_ListOfFirmProjectPollquizs",
         "Pollquizs.Pollquiz_GUID='PQ-SURVEY' AND ISNULL(Pollquizs.Rec_Deleted,0)=0"},
        // Two blanks after the first AND.
        {"PrgProc_SG_Cloud_ListOfFirmProjectThreadsView",
         "Pollquiz_GUID='PQ-SURVEY' AND  Thread_Value_Integer=1 AND ISNULL(Rec_Deleted,0)=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proc);
        // Each of these reads must happen once in the opening; a second identical read would fail
        // here.
        const QStringList statements = StatementsOf(c.proc);
        ASSERT_EQ(statements.size(), 1);
        EXPECT_TRUE(statements[0].contains(InStatement(QString::fromLatin1(c.filter)))) << statements[0].toStdString();
    }
    // Starting reads the questions, the sub-questions and the choices.
    Form->BtnStartSurvey->Click();
    // The first two entries use the same procedure and differ only in the last condition: -1
    // selects the questions that stand alone, anything else the sub-questions of a grid.
    const struct {
        const char* proc;
        const char* filter;
    } starts[] = {
        {"PrgProc_SG_Cloud_ListOfFirmProjectPollquizQuestions",
         "Pollquiz_GUID='PQ-SURVEY' AND ISNULL(PollquizQuestions.Rec_Deleted,0)=0 AND "
         "ISNULL(PollquizQuestions.Question_Matrix_ID,-1)=-1"},
        {"PrgProc_SG_Cloud_ListOfFirmProjectPollquizQuestions",
         "Pollquiz_GUID='PQ-SURVEY' AND ISNULL(PollquizQuestions.Rec_Deleted,0)=0 AND "
         "ISNULL(PollquizQuestions.Question_Matrix_ID,-1)<>-1"},
        {"PrgProc_SG_Cloud_ListOfFirmProjectPollquizChoices",
         "Pollquiz_GUID='PQ-SURVEY' AND ISNULL(PollquizChoices.Rec_Deleted,0) = 0  ORDER BY Choice_Name"},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.filter);
        const QStringList statements = StatementsOf(s.proc);
        // Searches all statements of the procedure, because the two question reads share its name
        // and neither has to be the only one or come first.
        EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [&](const QString& st) {
            return st.contains(InStatement(QString::fromLatin1(s.filter)));
        }));
    }
}

// The thread T-EXAM has its limit used up and a lock that forbids going back, yet it opens and can
// be answered to the end. Only sending is refused, so the test walks through the whole survey
// before it meets the limit.
TEST_F(PollquizAnswers_, APerMemberLimitCountsTheMembersThreadsAndLockTwoForbidsGoingBack) {
    Form = OpenFromScript(QStringLiteral("T-EXAM"), QStringLiteral("PQ-EXAM"));
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->LblSurveyLimit->Text(), QStringLiteral("1 / 1")) << "the other member's thread does not count";
    const QStringList counts = StatementsOf("PrgProc_SG_Cloud_ListOfFirmProjectThreadsView");
    ASSERT_EQ(counts.size(), 1);
    // Compared with the count for a limit over the whole poll, the filter has the member's GUID
    // between the poll and the completed mark, which is what keeps other members' threads out.
    EXPECT_TRUE(counts[0].contains(InStatement(QStringLiteral(
        "Pollquiz_GUID='PQ-EXAM' AND Member_GUID='5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01' AND "
        "Thread_Value_Integer=1 AND ISNULL(Rec_Deleted,0)=0"))));
    EXPECT_TRUE(Form->stopGoBack) << "lock type 2 on a thread without answers";

    Form->BtnStartSurvey->Click();
    EXPECT_EQ(Form->LblQuestion_Type->Text(), QStringLiteral("Choosing The Right One Is Required"));
    // Choices by name: A) Six (ID 6), B) Seven (ID 7).
    Choice(0)->SetIsChecked(true);
    // A wrong choice on a question that must be answered right shows the message and leaves the
    // counter at 1/2; the same click after ticking B moves on.
    Form->BtnNext->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("This is question required to be Right answered.")});
    EXPECT_EQ(Counter(), QStringLiteral("1/2"));
    Choice(1)->SetIsChecked(true);
    Form->BtnNext->Click();
    EXPECT_EQ(Counter(), QStringLiteral("2/2"));
    Form->BtnPrior->Click();
    EXPECT_EQ(Counter(), QStringLiteral("2/2")) << "Back does nothing";
    Form->BtnNext->Click();
    ASSERT_EQ(Page(), 2);
    Form->BtnPrevious->Click();
    EXPECT_EQ(Page(), 2) << "nor does Back on the finish page";
    // The message about the wrong choice is still in the list, so it is emptied to let the next
    // comparison expect a single text.
    Dialogs.Clear();
    Form->BtnSendSurvey->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("The limit has been reached. You cannot record any more.")});
    // The refusal comes before anything is posted, so no answer statement may exist.
    EXPECT_TRUE(StatementsOf("PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer").isEmpty());
}

// Walks forwards, backwards and forwards again through one opening. Each part builds on the ticks
// and texts left by the part before, so the steps cannot be reordered or taken out singly.
TEST_F(PollquizAnswers_, StepsNumberAQuestionTheFourRowsOfAGridAndTheLastQuestion) {
    Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    Form->BtnStartSurvey->Click();
    // Each grid row counts as a question of its own: 1 + 4 + 1.
    EXPECT_EQ(Form->TotalQuestionCount, 6);
    EXPECT_EQ(Counter(), QStringLiteral("1/6"));
    EXPECT_EQ(Form->Question_Description->Text(), QStringLiteral("Which colours do you like?\nTick all."));
    EXPECT_EQ(Form->LblQuestion_Type->Text(), QStringLiteral("Tick the appropriate options. (Required)"));
    // The saved answers for B and C tick them and carry their GUIDs.
    ASSERT_NE(Choice(2), nullptr);
    EXPECT_EQ(Choice(0)->Text(), QStringLiteral("A) Red"));
    EXPECT_FALSE(Choice(0)->IsChecked());
    // The tag joins the choice's GUID and the GUID of its saved answer with a semicolon: C1B is
    // the choice, A-B the answer that sending will update.
    EXPECT_EQ(Choice(1)->TagString(), QStringLiteral("C1B;A-B"));
    EXPECT_TRUE(Choice(2)->IsChecked());
    // Takes back a saved answer. Near the end the test returns to this question to see that the
    // tick stays away, while the one for B remains and satisfies the required rule.
    Choice(2)->SetIsChecked(false);

    // Entered forwards the grid numbers its rows 2 to 5 and shows its first row.
    Form->BtnNext->Click();
    ASSERT_EQ(Page(), 3);
    EXPECT_EQ(Counter(), QStringLiteral("2/6"));
    // The counter shows the grid's first row, 2, while the active index already stands at 5, the
    // number of its last row. Next therefore leaves the grid as a whole instead of stepping
    // through its rows.
    EXPECT_EQ(Form->ActiveQuestionIndex, 5);
    // The star marks a required row; row 4 is optional and has none.
    EXPECT_EQ(RowLabel(1), QStringLiteral("2-) Service 1 (*)"));
    EXPECT_EQ(RowLabel(4), QStringLiteral("5-) Service 4"));
    EXPECT_TRUE(Cell(2, 1)->IsChecked()) << "the saved grid answer";
    // Removes the only tick of the required first row, so Next has to keep the member in the grid
    // and show the message.
    Cell(2, 1)->SetIsChecked(false);
    Form->BtnGridNext->Click();
    EXPECT_EQ(Dialogs.Texts(),
              QStringList{QStringLiteral("There are questions that need to be answered in this table.")});
    // One tick per row: ticking column 3 unticks nothing of another row.
    Cell(3, 1)->SetIsChecked(true);
    // Two ticks in row 2, one after the other: the second takes the first away, while the tick in
    // row 1 stays.
    Cell(1, 2)->SetIsChecked(true);
    Cell(2, 2)->SetIsChecked(true);
    EXPECT_FALSE(Cell(1, 2)->IsChecked());
    EXPECT_TRUE(Cell(3, 1)->IsChecked());
    Form->BtnGridNext->Click();
    ASSERT_EQ(Page(), 1);
    EXPECT_EQ(Counter(), QStringLiteral("6/6"));

    // The fill-in question: typing ticks the hidden box, clearing unticks it.
    ASSERT_NE(Edit(0), nullptr);
    EXPECT_FALSE(Choice(0)->Visible());
    EXPECT_EQ(Edit(1)->Text(), QStringLiteral("3,25")) << "a saved decimal shows with a comma";
    EXPECT_TRUE(Choice(1)->IsChecked());
    // The saved decimal was the only answer given here, so clearing it leaves a required question
    // empty and Next must refuse.
    Edit(1)->SetText(QString());
    Dialogs.Clear();
    Form->BtnNext->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("This is question required to be answered.")});
    // Types, clears and types again to see the hidden box follow in both directions; the last 42
    // stays for the way forward.
    Edit(0)->SetText(QStringLiteral("42"));
    EXPECT_TRUE(Choice(0)->IsChecked());
    Edit(0)->SetText(QString());
    EXPECT_FALSE(Choice(0)->IsChecked());
    Edit(0)->SetText(QStringLiteral("42"));

    // Back enters the grid from its end, with the ticks of this opening.
    Form->BtnPrior->Click();
    ASSERT_EQ(Page(), 3);
    // Entered from behind, the counter shows the grid's last row, 5, although the labels still run
    // from 2. Entered forwards it showed 2.
    EXPECT_EQ(Counter(), QStringLiteral("5/6"));
    EXPECT_EQ(RowLabel(1), QStringLiteral("2-) Service 1 (*)"));
    EXPECT_TRUE(Cell(3, 1)->IsChecked());
    EXPECT_FALSE(Cell(2, 1)->IsChecked()) << "going back does not fall back to the saved answers";
    // One click leaves the whole grid and lands on question 1, not on the grid row before.
    Form->BtnGridPrior->Click();
    ASSERT_EQ(Page(), 1);
    EXPECT_EQ(Counter(), QStringLiteral("1/6"));
    EXPECT_TRUE(Choice(1)->IsChecked());
    EXPECT_FALSE(Choice(2)->IsChecked()) << "the unticked saved answer stays unticked";

    // Forwards again to the end: Next on the last question opens the finish page.
    Form->BtnNext->Click();
    Form->BtnGridNext->Click();
    // The text typed before going back is still there, and it is what lets the next click pass the
    // required rule.
    EXPECT_EQ(Edit(0)->Text(), QStringLiteral("42"));
    Form->BtnNext->Click();
    EXPECT_EQ(Page(), 2);
    Form->BtnPrevious->Click();
    EXPECT_EQ(Page(), 1);
}

// Prepares one answer of each sort before sending: B stays, A and a grid tick are new, C and the
// old grid tick are given up, and the saved decimal changes. The tables are read only after the
// form has hidden itself.
TEST_F(PollquizAnswers_, SendingUpdatesInsertsAndDeletesAndMarksTheThreadCompleted) {
    Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    Form->BtnStartSurvey->Click();
    Choice(0)->SetIsChecked(true);  // A: new
    Choice(2)->SetIsChecked(false); // C: saved, no longer given
    ASSERT_NO_FATAL_FAILURE([&] {
        Form->BtnNext->Click();
        // The saved answer of this row was in column 2. Ticking column 3 replaces it, so one grid
        // answer is deleted and another inserted.
        Cell(3, 1)->SetIsChecked(true);
        Form->BtnGridNext->Click();
    }());
    Edit(0)->SetText(QStringLiteral("42"));
    Edit(1)->SetText(QStringLiteral("12,5"));
    Form->BtnNext->Click();
    ASSERT_EQ(Page(), 2);
    // Asked before sending, since the test needs the path afterwards to see that the file is gone.
    const QString answerFile = Form->AnswerFileName();
    EXPECT_EQ(Form->OnCompletedScript, QStringLiteral("SurveyUnit.Done")) << "qualified by the calling unit";
    EXPECT_TRUE(QFile::exists(answerFile));

    Form->BtnSendSurvey->Click();
    EXPECT_FALSE(Form->BtnSendSurvey->Enabled()) << "one post per press";
    // Pressed again while the first post may still be running; the single statement counted below
    // shows that this press sent nothing.
    Form->BtnSendSurvey->Click();
    // The post runs beside the interface, so the event loop has to turn until the form hides.
    ASSERT_TRUE(SpinUntil([&] { return !Form->Visible(); }));
    EXPECT_EQ(StatementsOf("PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer").size(), 1);
    // The order is part of the check: the completed hook runs first, then the pause of 1500, and
    // the form hides last.
    EXPECT_EQ(PollquizEvents(), (QStringList{"completed", "sleep 1500", "hidden"}));
    EXPECT_FALSE(QFile::exists(answerFile)) << "the answers in clear go once they are posted";
    ASSERT_NE(Form->PollquizAnswerSuccessScreen, nullptr);

    const auto kept = AnswerRow("Answer_GUID", "A-B");
    // The default of -1 is neither 0 nor 1, so a row that lacks the field fails instead of passing
    // as kept or deleted.
    EXPECT_EQ(kept.value("Rec_Deleted", -1), 0);
    // Answers given up are not removed from the table: their rows stay and are marked with
    // Rec_Deleted 1.
    for (const char* gone : {"A-C", "A-G1"}) {
        SCOPED_TRACE(gone);
        const auto row = AnswerRow("Answer_GUID", gone);
        EXPECT_EQ(row.value("Rec_Deleted", -1), 1);
        EXPECT_EQ(row.value("Answer_Value_Date", ""), "2023-01-01");
    }
    // The row is found by the GUID of the saved answer, so the change from 3,25 to 12,5 was an
    // update in place, and the typed comma became a decimal point.
    const auto decimal = AnswerRow("Answer_GUID", "A-F");
    EXPECT_EQ(decimal.value("Rec_Deleted", -1), 0);
    EXPECT_DOUBLE_EQ(decimal.value("Answer_Value_Float", 0.0), 12.5);
    // The integer answer is stored as the text \"42\", unlike the decimal, which is stored as a
    // number.
    EXPECT_EQ(AnswerRow("Answer_Choice_GUID", "C3N").value("Answer_Value_Integer", ""), "42");
    EXPECT_EQ(AnswerRow("Answer_Choice_GUID", "C1A").value("Rec_Deleted", -1), 0) << "A was inserted";
    EXPECT_EQ(AnswerRow("Answer_Choice_GUID", "CG1-3").value("Answer_Thread_GUID", ""), "T-SURVEY");
    for (const auto& thread : Table("t_Threads"))
        if (thread["Thread_GUID"] == "T-SURVEY") {
            // The completed mark. The opening counts threads by this same value, so from now on
            // this thread uses up one of the limit.
            EXPECT_EQ(thread.value("Thread_Value_Integer", 0), 1);
        }
}

// Gives one answer through each kind of editor and then looks for it in the column meant for that
// kind: long text, short text and date.
TEST_F(PollquizAnswers_, EachAnswerKindHasItsEditorAndTravelsInItsField) {
    Form = OpenFromScript(QStringLiteral("T-KINDS"), QStringLiteral("PQ-KINDS"));
    ASSERT_NE(Form, nullptr);
    Form->BtnStartSurvey->Click();
    // The first question, a grid of two rows and a question without choices: 1 + 2 + 1 = 4.
    ASSERT_EQ(Counter(), QStringLiteral("1/4"));
    TComponent* rows = Form->VertSCThreadFields;
    auto* memo = ObjectAs<TKvProMemo>(rows->FindComponent(QStringLiteral("LytChoice_0"))->FindComponent(QStringLiteral("MemoChoice_0")));
    auto* date = ObjectAs<TKvDateEdit>(rows->FindComponent(QStringLiteral("LytChoice_2"))->FindComponent(QStringLiteral("DateEdit_2")));
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(ObjectAs<TControl>(rows->FindComponent(QStringLiteral("LytChoice_0")))->Height(), 100) << "a memo row";
    EXPECT_EQ(ObjectAs<TControl>(rows->FindComponent(QStringLiteral("LytChoice_1")))->Height(), 70);
    EXPECT_EQ(Edit(1)->KvTypeOfField(), taString);
    memo->SetText(QStringLiteral("Fine"));
    EXPECT_TRUE(Choice(0)->IsChecked()) << "typing ticks a visible check box too";
    Edit(1)->SetText(QStringLiteral("short"));
    date->SetDate(EncodeDate(2026, 3, 5));
    // The date's box is ticked by hand here, while for the memo and the edit the typing is
    // expected to do it.
    Choice(2)->SetIsChecked(true);
    Form->BtnNext->Click();

    // A grid of check boxes takes several ticks a row; a shorter row has no
    // cell in the columns it lacks.
    ASSERT_EQ(Page(), 3);
    EXPECT_EQ(Cell(3, 2), nullptr);
    // Unlike the grid in T-SURVEY, where a second tick in a row removes the first, both must
    // remain here.
    Cell(1, 1)->SetIsChecked(true);
    Cell(3, 1)->SetIsChecked(true);
    EXPECT_TRUE(Cell(1, 1)->IsChecked());
    Form->BtnGridNext->Click();

    // A question without choices shows its description and hint only.
    ASSERT_EQ(Page(), 1);
    EXPECT_EQ(Form->Question_Description->Text(), QStringLiteral("Nothing to choose here"));
    EXPECT_EQ(Form->LblQuestion_Type->Text(), QStringLiteral("Tick one of the options"));
    EXPECT_EQ(Form->VertSCThreadFields->FindComponent(QStringLiteral("LytChoice_0")), nullptr);
    // This question is not required, so Next may leave it without an answer.
    Form->BtnNext->Click();
    ASSERT_EQ(Page(), 2);
    Form->BtnSendSurvey->Click();
    ASSERT_TRUE(SpinUntil([&] { return !Form->Visible(); }));
    // The memo's text as typed, with no line break added.
    EXPECT_EQ(AnswerRow("Answer_Choice_GUID", "CK1").value("Answer_Value_Text", ""), "Fine");
    EXPECT_EQ(AnswerRow("Answer_Choice_GUID", "CK2").value("Answer_Value_Str", ""), "short");
    EXPECT_EQ(AnswerRow("Answer_Choice_GUID", "CK3").value("Answer_Value_Date", ""), "2026-03-05");
    // Both ticks of the first row were stored as answers of their own, and the column left empty
    // produced none.
    EXPECT_FALSE(AnswerRow("Answer_Choice_GUID", "CKG1-1").is_null());
    EXPECT_FALSE(AnswerRow("Answer_Choice_GUID", "CKG1-3").is_null());
    EXPECT_TRUE(AnswerRow("Answer_Choice_GUID", "CKG1-2").is_null());
}

// Installs two scripts on the send button through the project parameters. The one before the click
// stops the sending by setting ResumeLocalEvent to False; the one after the click leaves a text
// that shows it ran all the same.
TEST_F(PollquizAnswers_, ACancellingHookRunsTheErrorScriptShowsTheOverlayAndStillRunsTheAfterHook) {
    // Set before the screen opens. Module_Name names the screen and the button, Param_Name the
    // moment, and Value_Text holds the script.
    AppObject()->Global_ProjectParamJSON = QStringLiteral(
        R"([{"Param_GUID":"P1","Module_Name":"POLLQUIZSANSW.SCRIPT.BtnPost","Param_Name":"OnBeforeClick",)"
        R"("Value_Str":"","Value_Text":"begin Kavrena.ResumeLocalEvent := False end.","Value_Date":"",)"
        R"("Value_Float":"0","Value_Integer":"0","Rec_Deleted":"0"},)"
        R"({"Param_GUID":"P2","Module_Name":"POLLQUIZSANSW.SCRIPT.BtnPost","Param_Name":"OnAfterClick",)"
        R"("Value_Str":"","Value_Text":"begin Kavrena.GlobalVariableString := 'after ran' end.","Value_Date":"",)"
        R"("Value_Float":"0","Value_Integer":"0","Rec_Deleted":"0"}])");
    Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    AnswerUpToTheLastQuestion();
    Edit(0)->SetText(QStringLiteral("7"));
    Form->BtnNext->Click();
    Form->BtnSendSurvey->Click();
    // The form stays open after a cancelled send, so there is no hiding to wait for; the text
    // written by the script after the click marks the end instead.
    ASSERT_TRUE(SpinUntil([&] { return AppObject()->FGlobalVariableString == u"after ran"; }));
    EXPECT_EQ(PollquizEvents(), QStringList{"failed"});
    ASSERT_NE(Form->PollquizAnswerFailedScreen, nullptr);
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(Form->BtnSendSurvey->Enabled()) << "the member may send again";
    EXPECT_TRUE(StatementsOf("PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer").isEmpty());
}

// Two ways to send nothing, with the same poll. A locked thread is refused with a message, a new
// thread without answers has nothing to post; in both cases the survey can be walked through to
// the finish page.
TEST_F(PollquizAnswers_, ALockedThreadAndAnEmptyAnswerSetSendNothing) {
    Form = OpenFromScript(QStringLiteral("T-LOCKED"), QStringLiteral("PQ-LOCKED"));
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->pollQuizLock);
    EXPECT_EQ(Form->LblSurveyLimit->Text(), QString()) << "no limit";
    Form->BtnStartSurvey->Click();
    Form->BtnNext->Click();
    Form->BtnSendSurvey->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("The record has been locked.")});

    // A new thread of the same poll: nothing saved, nothing given.
    Form = OpenFromScript(QStringLiteral("T-NEW"), QStringLiteral("PQ-LOCKED"));
    ASSERT_NE(Form, nullptr);
    EXPECT_FALSE(Form->pollQuizLock);
    Form->BtnStartSurvey->Click();
    Form->BtnNext->Click();
    Form->BtnSendSurvey->Click();
    // Nothing visible happens when there is nothing to send, so the test waits for the background
    // tasks to end. Checking for missing statements earlier could pass simply because a post had
    // not started yet.
    SpinUntil([] { return TaskPool().activeThreadCount() == 0; });
    EXPECT_TRUE(StatementsOf("PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer").isEmpty());
    EXPECT_TRUE(Form->BtnSendSurvey->Enabled());
}

// A single comma is not empty, so it is not taken as a missing answer, and it is not a number
// either. Next must name the text in its message and stay on the page.
TEST_F(PollquizAnswers_, ADecimalAnswerThatHoldsNoNumberKeepsTheMemberOnTheQuestion) {
    Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    AnswerUpToTheLastQuestion();
    // Fixes the language and the decimal sign for the rest of the test, because the expected
    // message is written out in English.
    TTypedLocalePin english(kTypedLocales[1]);
    Edit(1)->SetText(QStringLiteral(","));
    Dialogs.Clear();
    Form->BtnNext->Click();
    EXPECT_EQ(Dialogs.Texts(),
              QStringList{QStringLiteral(R"("," is not a number; decimals are written with "." or ",".)")});
    EXPECT_EQ(Page(), 1);
}

// Runs the shared list of typed texts through the decimal field in each locale. A case ends in one
// of three ways: the number is sent and stored, a blank is accepted as no answer, or the text is
// refused with its reason and left in the field.
TEST_F(PollquizAnswers_, ADecimalAnswerIsSentAsTypedOrRefusedSayingWhyInTurkishAndEnglish) {
    for (const TTypedLocale& locale : kTypedLocales) {
        TTypedLocalePin pin(locale);
        for (const TTypedNumberCase& c : TypedNumberCases(locale, true)) {
            SCOPED_TRACE(std::string(locale.Language) + " \"" + c.Text + "\"");
            const QString text = QString::fromLatin1(c.Text);
            // Each case opens the survey anew, so neither the typed text nor the page of the case
            // before is carried over.
            Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
            ASSERT_NE(Form, nullptr);
            AnswerUpToTheLastQuestion();
            // Answers the required question through its other field. Without it a blank decimal
            // would be refused as a missing answer, and the blank case could not reach the finish
            // page.
            Edit(0)->SetText(QStringLiteral("42"));
            EnterTypedNumber(Form, Edit(1), text);
            // Emptied after typing, so the texts compared below come from the click on Next.
            Dialogs.Clear();
            Form->BtnNext->Click();
            if (c.Outcome == TTypedNumberCase::Number) {
                ASSERT_EQ(Page(), 2) << Dialogs.Texts().join(u'|').toStdString();
                Form->BtnSendSurvey->Click();
                ASSERT_TRUE(SpinUntil([&] { return !Form->Visible(); }));
                EXPECT_DOUBLE_EQ(AnswerRow("Answer_GUID", "A-F").value("Answer_Value_Float", 0.0), c.Value);
                continue;
            }
            if (c.Outcome == TTypedNumberCase::Blank) {
                EXPECT_EQ(Dialogs.Texts(), QStringList()) << "an emptied answer is no answer";
                EXPECT_EQ(Page(), 2);
                // Only a completed send hides the form by itself; the other two outcomes hide it
                // here before the next case opens the survey again.
                Form->Hide();
                continue;
            }
            EXPECT_EQ(Dialogs.Texts(), QStringList{NotANumberMessage(text, QString(), QStringLiteral(","))});
            EXPECT_EQ(Page(), 1) << "the member stays on the question";
            // The refused text stays as typed, so the member can correct it.
            EXPECT_EQ(Edit(1)->Text(), text);
            Form->Hide();
        }
    }
}

// The script names no thread, so the opening has to create one and remember its GUID, and the
// answers must be stored under that GUID and not under an empty one.
TEST_F(PollquizAnswers_, OpenedWithNoThreadTheAnswersGoToTheThreadTheOpeningMade) {
    Form = OpenFromScript(QString(), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    // Read right after the opening, because this GUID is the only link to the rows checked at the
    // end.
    const QString made = GlobalSelectedInfo()->Rec_Thread_GUID;
    ASSERT_FALSE(made.isEmpty()) << "the saved thread's own GUID";
    // A new thread has no saved answers: the first question takes a tick.
    Form->BtnStartSurvey->Click();
    Choice(0)->SetIsChecked(true);
    Form->BtnNext->Click();
    ASSERT_NE(Cell(3, 1), nullptr);
    Cell(3, 1)->SetIsChecked(true);
    Form->BtnGridNext->Click();
    ASSERT_EQ(Counter(), QStringLiteral("6/6"));
    Edit(0)->SetText(QStringLiteral("7"));
    Form->BtnNext->Click();
    Form->BtnSendSurvey->Click();
    ASSERT_TRUE(SpinUntil([&] { return !Form->Visible(); })) << Boxes.join(u'|').toStdString();
    EXPECT_FALSE(AnswerRow("Answer_Thread_GUID", made.toStdString()).is_null());
    // Counts instead of stopping at the first match: the opening saves the thread and sending
    // marks it completed, and both must end in the same single row.
    int threads = 0;
    for (const auto& thread : Table("t_Threads"))
        threads +=
            thread["Thread_GUID"] == made.toStdString() && thread["Thread_Pollquiz_GUID"] == "PQ-SURVEY";
    EXPECT_EQ(threads, 1);
}

TEST_F(PollquizAnswers_, AThreadNameWithAQuoteIsStoredAsItStands) {
    // The name has the form of a JSON text that ends and a further field that begins. Put into the
    // record without escaping, it would cut the name down to x and set Rec_Deleted to 1.
    const QString name = QStringLiteral(R"(x","Rec_Deleted":"1)");
    Select(QStringLiteral("T-QUOTE"), QStringLiteral("PQ-SURVEY"), name);
    ShowPollquizAnswers(nullptr, QString(), QString(), QString());
    ASSERT_NE(FrmPollquizAnswers(), nullptr);
    // The checks stand inside a loop over the table, so without this flag a thread that was never
    // saved would pass.
    bool found = false;
    for (const auto& thread : Table("t_Threads")) {
        if (thread["Thread_GUID"] != "T-QUOTE") continue;
        found = true;
        EXPECT_EQ(QString::fromStdString(thread.value("Thread_Name", "")), name);
        EXPECT_FALSE(thread.contains("Rec_Deleted") && thread["Rec_Deleted"] == "1");
    }
    EXPECT_TRUE(found);
}

// Serves the theme picture with a delay of 300 ms and checks the background twice: the form must
// already be visible without the picture, and must take it over once it has arrived.
TEST_F(PollquizAnswers_, TheScreenShowsAtOnceAndTakesItsStylePictureWhenItComes) {
    // The project's survey picture, from a host that answers slowly.
    TCloudSimWorld pictures;
    pictures.Faults(R"([{"match":"hello-logo","delay_ms":300}])");
    const QString url = pictures.Url(QStringLiteral("/static/hello-logo.png"));
    // Declared before it is assigned because the new lookup refers to it and passes the other
    // parameters on to it. It has to stay alive as long as that lookup is installed.
    TProjectParamLookup previous;
    previous = SetProjectParamLookup([&previous, url](const QString& module, const QString& name) {
        if (module == u"USERDEFINEDPARAMS" && name == u"Survey_Theme") {
            TParamValue theme;
            theme.Value_Text = url;
            return theme;
        }
        // There may have been no lookup before, and then other parameters come back as an empty
        // value.
        return previous ? previous(module, name) : TParamValue{};
    });
    Form = OpenFromScript(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->Visible());
    EXPECT_NE(Form->Fill()->Kind(), TBrushKind::Bitmap) << "shown before its picture came";
    // The picture is taken over while the event loop runs, so the test keeps it turning until the
    // fill changes.
    EXPECT_TRUE(SpinUntil([this] { return Form->Fill()->Kind() == TBrushKind::Bitmap; }));
    SetProjectParamLookup(previous);
}

// The opening saves the thread before anything else, so without a connection it stops at that
// step: no form is created, and a message tells the member why.
TEST_F(PollquizAnswers_, OfflineTheThreadCannotBeSavedAndNothingOpens) {
    GoOffline();
    Select(QStringLiteral("T-SURVEY"), QStringLiteral("PQ-SURVEY"));
    ShowPollquizAnswers(nullptr, QString(), QString(), QString());
    EXPECT_EQ(FrmPollquizAnswers(), nullptr);
    EXPECT_TRUE(Boxes.contains(QStringLiteral("Pollquiz Thread Update Post Failed And Stopped!")))
        << Boxes.join(QLatin1Char('|')).toStdString();
}

} // namespace
