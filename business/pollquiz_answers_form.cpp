/*
 * Opens the survey answering screen and leads a member from the start page through the questions
 * to the finish page. ShowPollquizAnswers saves the thread record, builds the form, loads the
 * saved answers and the survey's limits, and shows the start page. BtnStartSurveyClick then loads
 * questions and choices, after which the next and back buttons save the answer and move on. The
 * cursor of QuestionsDataQry marks the current question, while ActiveQuestionIndex and
 * TotalQuestionCount only count steps for the member. The chosen survey and thread come from the
 * global selected info, which the queries read each time they run.
 */
#include "business/pollquiz_answers_form.h"

#include "business/pollquiz_back_form.h"
#include "cloud/auth_service.h"
#include "cloud/business_procedures.h"
#include "cloud/query_result.h"
#include "cloud/rz_mes.h"
#include "cloud/selected_info.h"
#include "environment/application_object.h"
#include "environment/open_form_params.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/number_helpers.h"
#include "platform/base/template_forms.h"
#include "platform/base/text_helpers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "shell/forms/theme_style.h"
#include "shell/result_frames.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"

namespace kv {

namespace {

// Gives callers a reference they can read without a null check: with no global selection they get
// one shared empty record. Writing through it could change that shared record, which is why
// ShowPollquizAnswers goes to GlobalSelectedInfo itself to store a new thread GUID.
TPSelectedInfo& SelectedInfo() {
    static TPSelectedInfo none;
    TPSelectedInfo* info = GlobalSelectedInfo();
    return info ? *info : none;
}

// "Name":"value" with the value escaped: thread names are the member's own
// text and must not add members to the record.
void AppendThreadMember(QString& out, const char* name, const QString& value) {
    // The name is written as it stands, without escaping, so pass only fixed names.
    out += QLatin1Char('"') + QLatin1String(name) + QStringLiteral("\":");
    AppendJSONString(out, value, jfText);
}

// Returns bare members without braces, in the form
// "Thread_GUID":"g1","Thread_Code":"c1","Thread_Name":"n1", so that the caller can join further
// members with a comma and wrap the whole in one object.
QString ThreadIdentityJson(const TPSelectedInfo& info) {
    QString out;
    AppendThreadMember(out, "Thread_GUID", info.Rec_Thread_GUID);
    out += QLatin1Char(',');
    AppendThreadMember(out, "Thread_Code", info.Rec_Thread_Code);
    out += QLatin1Char(',');
    AppendThreadMember(out, "Thread_Name", info.Rec_Thread_Name);
    return out;
}

// A null query and a missing column both give an empty string, which lets callers parse the result
// with a default instead of checking each step.
QString FieldText(TKvJSONQuery* q, const char* name) {
    TField* f = q ? q->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

bool HasRecords(TKvJSONQuery* q) {
    return q && q->Active() && q->RecordCount() > 0;
}

} // namespace

// Returns a reference to the pointer, so callers can both read and replace the current screen
// through it.
TFrmPollquizAnswers*& FrmPollquizAnswers() {
    static TFrmPollquizAnswers* current = nullptr;
    return current;
}

// LocalizeText takes a single pipe as the divider between languages, so a double pipe that belongs
// to the text is hidden behind a marker during the call. For example, "A||B|C" goes in as
// "A-~-B|C", and if the first half is chosen it comes back as "A||B".
QString LocalizeKeepDoublePipes(const QString& AText) {
    QString text = AText;
    text.replace(QStringLiteral("||"), QStringLiteral("-~-"), Qt::CaseInsensitive);
    text = LocalizeText(text);
    return text.replace(QStringLiteral("-~-"), QStringLiteral("||"), Qt::CaseInsensitive);
}

// Turns the two-character sequences for line feed and carriage return into the real characters;
// the one for tab becomes a single space, not a tab.
QString UnescapeText(const QString& AText) {
    QString text = AText;
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\t"), QStringLiteral(" "));
    text.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    return text;
}

// The design has to be registered before it is read into the new screen, and the constructor is
// the earliest point for that.
TFrmPollquizAnswers::TFrmPollquizAnswers(TComponent* AOwner) : TForm(AOwner) {
    RegisterPollquizAnswersDesign();
}

// The form owns these five queries. Those never loaded are null, which delete accepts.
TFrmPollquizAnswers::~TFrmPollquizAnswers() {
    // A newer screen may already be the current one, so the pointer is cleared only if it still
    // refers to this form.
    if (FrmPollquizAnswers() == this) FrmPollquizAnswers() = nullptr;
    for (TKvJSONQuery* q :
         {SavedAnswersDataQry, QuestionsDataQry, QuestionChoicesDataQry, QuestionAnswersDataQry, GridSubQuestionsDataQry})
        delete q;
}

// Binds the controls before anything else touches them, then sets the defaults that
// SetupPollQuizOptions may override. A limit of -1 means none, and ShowAnswerPage shows no limit
// text for it.
void TFrmPollquizAnswers::FormCreate(TObject*) {
    BindDesignedControls();
    SetCaption(LocalizeText(Caption()));
    pollQuizLimit = -1;
    pollQuizRecordCount = 0;
    pollQuizLock = false;
    stopGoBack = false;
}

void TFrmPollquizAnswers::FormShow(TObject*) {}

void TFrmPollquizAnswers::FormHide(TObject*) {
    RunHookScript(OnHideScript);
}

void TFrmPollquizAnswers::BtnGoBackClick(TObject*) {
    // Hiding fires OnHide and with it the hide script, but does not free the form; the next
    // ShowPollquizAnswers call does that if this is still the current screen.
    Hide();
    if (auto* back = ObjectAs<TCommonCustomForm>(BackForm); back && IsLiveObject(back)) back->Activate();
}

// Passes the form and its name along with the script. Without an application object nothing runs.
void TFrmPollquizAnswers::RunHookScript(const QString& AScript) {
    if (TKvaApp* app = AppObject()) app->ExecScriptInActiveScripter(AScript, this, Name());
}

void TFrmPollquizAnswers::SetNavigationCaptions() {
    BtnStartSurvey->SetText(LocalizeText(QStringLiteral("Start|Başla")));
    LblEndOfSurvey->SetText(LocalizeText(QStringLiteral("Completed | Tamamlandı")));
    const QString back = LocalizeText(QStringLiteral("< Back|< Geri"));
    BtnPrevious->SetText(back);
    BtnPrior->SetText(back);
    BtnGridPrior->SetText(back);
    BtnSendSurvey->SetText(LocalizeText(QStringLiteral("Send|Gönder")));
    const QString next = LocalizeText(QStringLiteral("Next >|Sonraki >"));
    BtnNext->SetText(next);
    BtnGridNext->SetText(next);
}

// Shows one page and hides the rest; the captions are set again on each call. Any number outside 0
// to 3 leaves all four pages hidden.
void TFrmPollquizAnswers::ShowAnswerPage(int APage) {
    SetNavigationCaptions();
    // The order here defines the page numbers used by callers: 0 start, 1 question, 2 finish, 3
    // grid. Moving an entry would change what calls such as ShowAnswerPage(2) open.
    TLayout* pages[] = {LytStartSurvey, LytSurveyBody, LytFinishSurvey, LytGridBody};
    for (TLayout* page : pages) page->SetVisible(false);
    if (APage < 0 || APage > 3) return;
    pages[APage]->SetVisible(true);
    if (APage == 0) {
        LblSurveyName->SetText(LocalizeKeepDoublePipes(SelectedInfo().Rec_Pollquiz_Name));
        // With 3 finished records and a limit of 10 this reads "3 / 10".
        LblSurveyLimit->SetText(pollQuizLimit <= 0 ? QString()
                                                   : QString::number(pollQuizRecordCount) + QStringLiteral(" / ") +
                                                         QString::number(pollQuizLimit));
    }
}

// Runs as the callback of LoadThemeStyle. With no style the form keeps the colours of its design;
// a theme without a bitmap keeps the solid fill but still colours the button text.
void TFrmPollquizAnswers::SetFormTheme() {
    TKvThemeStyle* style = ThemeStyle(kvSurvey);
    if (!style) return;
    FThemed = true;
    FThemeColor = style->kvThemeMainColor;
    if (style->kvThemeBitmap()) {
        Fill()->SetKind(TBrushKind::Bitmap);
        Fill()->Bitmap()->SetBitmap(style->kvThemeBitmap());
        Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    }
    // Our buttons have no fill of their own: the theme colour marks their text.
    for (TButton* b : {BtnStartSurvey, BtnPrior, BtnGridPrior, BtnPrevious, BtnSendSurvey, BtnNext, BtnGridNext})
        b->TextSettings()->SetFontColor(AlphaColor(FThemeColor));
}

void TFrmPollquizAnswers::CountGridQuestions() {
    SurveyGridCount = 0;
    if (!HasRecords(QuestionsDataQry)) return;
    // The loop moves the cursor that also marks the current question, so the position is kept and
    // put back afterwards.
    const TBookmark mark = QuestionsDataQry->Bookmark();
    for (QuestionsDataQry->First(); !QuestionsDataQry->Eof(); QuestionsDataQry->Next())
        SurveyGridCount += CurrentQuestionIsGrid();
    QuestionsDataQry->SetBookmark(mark);
}

// A grid question is a top-level question of type 3 or 4. Top-level means no matrix GUID, and a
// missing column, a null, an empty string and the text "null" all count as none. No records, or a
// cursor past the end, gives false.
bool TFrmPollquizAnswers::CurrentQuestionIsGrid() const {
    if (!HasRecords(QuestionsDataQry) || QuestionsDataQry->Eof()) return false;
    TField* matrix = QuestionsDataQry->FindField(QStringLiteral("Question_Matrix_GUID"));
    const QString type = FieldText(QuestionsDataQry, "Question_Type").trimmed();
    return (!matrix || matrix->IsNull() || matrix->AsString().isEmpty() || matrix->AsString() == u"null") &&
           (type == u"3" || type == u"4");
}

// The filter is the exact opposite of the one in BtnStartSurveyClick: ISNULL turns a missing
// matrix ID into -1, so each undeleted question lands either in that list or in this one. The old
// query is deleted first because the survey can be started more than once.
void TFrmPollquizAnswers::LoadGridSubQuestions() {
    delete GridSubQuestionsDataQry;
    GridSubQuestionsDataQry = ListProjectPollquizQuestions(
        QString(), QStringLiteral("Pollquiz_GUID=") + QuotedWide(SelectedInfo().Rec_Pollquiz_GUID) +
                       QStringLiteral(" AND ISNULL(PollquizQuestions.Rec_Deleted,0)=0 AND "
                                      "ISNULL(PollquizQuestions.Question_Matrix_ID,-1)<>-1"));
}

// Reads the survey's limit and lock settings. SavedAnswersDataQry must be loaded before this call,
// since the lock depends on whether answers exist. If the survey can't be read, the defaults from
// FormCreate stay in force.
void TFrmPollquizAnswers::SetupPollQuizOptions() {
    const TPSelectedInfo& info = SelectedInfo();
    const std::unique_ptr<TKvJSONQuery> pollquiz(ListProjectPollquizs(
        QString(), QStringLiteral("Pollquizs.Pollquiz_GUID=") + QuotedWide(info.Rec_Pollquiz_GUID) +
                       QStringLiteral(" AND ISNULL(Pollquizs.Rec_Deleted,0)=0")));
    if (!HasRecords(pollquiz.get()) || !IsQueryResultOk(pollquiz->GetJSONString())) return;
    pollquiz->First();
    const QString limit = FieldText(pollquiz.get(), "Pollquiz_Limit");
    // Text that is empty, not a number, or not above 0 means no limit, and then the finished
    // records aren't queried at all.
    if (!limit.trimmed().isEmpty() && StrToIntDefTrim(limit, 0) > 0) {
        pollQuizLimit = StrToIntDefTrim(limit, 0);
        const QString limitType = FieldText(pollquiz.get(), "Pollquiz_Limit_Type");
        QString filter;
        // Limit type 1 counts only this member's records for the survey; any other value counts
        // those of all members.
        if (!limitType.trimmed().isEmpty() && StrToIntDefTrim(limitType, 0) == 1)
            filter = QStringLiteral("Pollquiz_GUID=") + QuotedWide(info.Rec_Pollquiz_GUID) +
                     QStringLiteral(" AND Member_GUID=") + QuotedWide(AuthService().GetUserGUID()) +
                     QStringLiteral(" AND Thread_Value_Integer=1 AND ISNULL(Rec_Deleted,0)=0");
        else
            filter = QStringLiteral("Pollquiz_GUID=") + QuotedWide(info.Rec_Pollquiz_GUID) +
                     QStringLiteral(" AND  Thread_Value_Integer=1 AND ISNULL(Rec_Deleted,0)=0");
        const std::unique_ptr<TKvJSONQuery> done(ListProjectThreadsView(QString(), filter));
        if (HasRecords(done.get()) && IsQueryResultOk(done->GetJSONString()))
            pollQuizRecordCount = done->RecordCount();
    }
    const QString lock = FieldText(pollquiz.get(), "Pollquiz_QuestionLock_Type");
    if (!lock.trimmed().isEmpty() && StrToIntDefTrim(lock, 0) > 0) {
        // Any lock type above 0 locks the screen once saved answers exist. Type 2 also blocks
        // going back, but only while there are none: with 0 saved rows stopGoBack is true and
        // pollQuizLock false, with 4 rows it is the other way round.
        const int lockType = StrToIntDefTrim(lock, 0);
        if (SavedAnswersDataQry && SavedAnswersDataQry->Active()) {
            const bool answered = SavedAnswersDataQry->RecordCount() > 0;
            pollQuizLock = answered;
            stopGoBack = lockType == 2 && !answered;
        } else {
            // An answer query that is missing or not active is treated like one with no saved
            // answers.
            stopGoBack = lockType == 2;
            pollQuizLock = false;
        }
    }
}

void TFrmPollquizAnswers::ShowStepCounter() {
    LblRecordCount->SetText(QString::number(ActiveQuestionIndex) + QLatin1Char('/') +
                            QString::number(TotalQuestionCount));
}

// Loads everything afresh and begins at question 1, also when the member returns to the start page
// and presses Start again. Both questions and choices are needed; if both are missing, both
// messages appear.
void TFrmPollquizAnswers::BtnStartSurveyClick(TObject*) {
    const QString quoted = QuotedWide(SelectedInfo().Rec_Pollquiz_GUID);
    TotalQuestionCount = 0;
    LblRecordCount->SetVisible(true);
    delete QuestionsDataQry;
    QuestionsDataQry = ListProjectPollquizQuestions(
        QString(), QStringLiteral("Pollquiz_GUID=") + quoted +
                       QStringLiteral(" AND ISNULL(PollquizQuestions.Rec_Deleted,0)=0 AND "
                                      "ISNULL(PollquizQuestions.Question_Matrix_ID,-1)=-1"));
    // Needs the question list just loaded, and its result is needed for the total below.
    CountGridQuestions();
    LoadGridSubQuestions();
    delete QuestionChoicesDataQry;
    QuestionChoicesDataQry = ListProjectPollquizChoices(
        QString(), QStringLiteral("Pollquiz_GUID=") + quoted +
                       QStringLiteral(" AND ISNULL(PollquizChoices.Rec_Deleted,0) = 0 ") +
                       QStringLiteral(" ORDER BY Choice_Name"));
    const bool questions = HasRecords(QuestionsDataQry);
    const bool choices = HasRecords(QuestionChoicesDataQry);
    if (questions && choices) {
        TotalQuestionCount = QuestionsDataQry->RecordCount();
        // Each grid question is replaced in the count by its rows. Five top-level questions, one
        // of them a grid with 4 rows, give 5 + 4 - 1 = 8 steps.
        if (HasRecords(GridSubQuestionsDataQry))
            TotalQuestionCount += GridSubQuestionsDataQry->RecordCount() - SurveyGridCount;
        ActiveQuestionIndex = 1;
        ShowStepCounter();
        DisplayQuestion(QStringLiteral("FIRST"));
        return;
    }
    if (!questions) RzMes(LocalizeText(QStringLiteral("No ready questions found|Hiç hazır soru bulunamadı")));
    if (!choices) RzMes(LocalizeText(QStringLiteral("No survey choices found|Anket seçeneği bulunamadı")));
}

// Checks the current question before leaving it: a required value of 1 asks for a checked choice,
// 2 asks for the right one. A failed check returns before anything is saved or moved.
void TFrmPollquizAnswers::BtnNextClick(TObject*) {
    const int required = StrToIntDefTrim(FieldText(QuestionsDataQry, "Question_Required"), 0);
    if (required == 1 && !HasCheckedChoice(false, 0)) {
        ShowMessage(LocalizeText(
            QStringLiteral("This is question required to be answered.|Bu sorunun cevaplanması zorunludur")));
        return;
    }
    if (required == 2 &&
        !HasCheckedChoice(false, StrToIntDefTrim(FieldText(QuestionsDataQry, "Question_RightChoice_ID"), 0))) {
        ShowMessage(LocalizeText(
            QStringLiteral("This is question required to be Right answered.|Bu sorunun DOĞRU cevaplanması gerekiyor")));
        return;
    }
    if (!TypedDecimalsReadable()) return;
    if (ActiveQuestionIndex < TotalQuestionCount) {
        InsertUpdateAnswer();
        // TotalQuestionCount includes grid rows and can exceed the number of records, so the
        // record position decides whether there is another question to move to.
        if (HasRecords(QuestionsDataQry) && QuestionsDataQry->RecNo() < QuestionsDataQry->RecordCount()) {
            ++ActiveQuestionIndex;
            ShowStepCounter();
            DisplayQuestion(QStringLiteral("NEXT"));
        }
        return;
    }
    ActiveQuestionIndex = TotalQuestionCount;
    ShowAnswerPage(2);
}

// From the first question this leads back to the start page. stopGoBack blocks both that and the
// step to an earlier question.
void TFrmPollquizAnswers::BtnPriorClick(TObject*) {
    if (stopGoBack) return;
    if (ActiveQuestionIndex > 1) {
        if (!TypedDecimalsReadable()) return;
        --ActiveQuestionIndex;
        // Saved before DisplayQuestion, while the controls still show the question being left.
        InsertUpdateAnswer();
        DisplayQuestion(QStringLiteral("PRIOR"));
        ShowStepCounter();
        return;
    }
    ShowAnswerPage(0);
}

void TFrmPollquizAnswers::BtnPreviousClick(TObject*) {
    if (stopGoBack) return;
    // Opening the finish page doesn't move the question cursor, so it still stands on the last
    // question and tells which page to return to.
    ShowAnswerPage(CurrentQuestionIsGrid() ? 3 : 1);
}

QString TFrmPollquizAnswers::AnswerFileName() const {
    const QString folder = AppObject() ? AppObject()->FAppFilesPath : QString();
    // The folder is joined without a separator, so FAppFilesPath has to end with one. The thread
    // GUID in the name gives each thread its own file.
    return folder + QStringLiteral("Pollquiz_") + SelectedInfo().Rec_Thread_GUID + QStringLiteral(".answ");
}

void ShowPollquizAnswers(TComponent* BackForm, const QString& OnCompletedScript,
                         const QString& OnCompleteErrorScript, const QString& OnHideScript) {
    if (TFrmPollquizAnswers* old = FrmPollquizAnswers()) {
        // Cleared before the old screen is freed, so the pointer never refers to a form that is
        // being destroyed.
        FrmPollquizAnswers() = nullptr;
        TObject::Free(old);
    }
    // This is a reference, not a copy, so a thread GUID stored in the global selection further
    // down is also the one used in the saved answers query.
    const TPSelectedInfo& info = SelectedInfo();
    const QString threadJson = QStringLiteral("[{") + ThreadIdentityJson(info) + QLatin1Char(',') +
                               SelectedInfoToThreadJson(info) + QStringLiteral("}]");
    // Without a saved thread record there is nothing to attach answers to, so no screen is opened.
    if (!SaveTemplateRecord(ftThreadsView, threadJson)) {
        RzMes(LocalizeText(QStringLiteral("Pollquiz Thread Update Post Failed And Stopped!|Anket ve Test İçin Kayıt "
                                          "Güncelleme Başarısız. Devam Edilemiyor!")));
        return;
    }
    // Opened with no thread chosen (a tap on a survey list), the screen
    // answers the thread the save has just made; answers for no thread
    // could never be sent.
    if (TPSelectedInfo* selected = GlobalSelectedInfo(); selected && selected->Rec_Thread_GUID.isEmpty())
        selected->Rec_Thread_GUID = LastResultGUID();
    TComponent* owner = AppObject() && AppObject()->FFormMain ? AppObject()->FFormMain : nullptr;
    auto* form = TCommonCustomForm::Create<TFrmPollquizAnswers>(owner);
    FrmPollquizAnswers() = form;
    try {
        // The form must exist with its controls bound by now, because SetFormTheme writes to its
        // buttons.
        LoadThemeStyle(kvSurvey, form, [form](TKvThemeStyle*) { form->SetFormTheme(); });
    } catch (const Exception& e) {
        // A theme that cannot be read leaves the screen in its own colours.
        LogInfo(QStringLiteral("Surveys"), QStringLiteral("Survey theme not applied: ") + e.Message());
    }
    form->OnCompletedScript = OnCompletedScript;
    form->OnCompleteErrorScript = OnCompleteErrorScript;
    form->OnHideScript = OnHideScript;
    if (IsTemplateForm(BackForm)) {
        const TPollquizBackFormView back(BackForm);
        form->SetCaption(back.Caption() + LocalizeText(QStringLiteral(" Answers| Cevaplar")));
        form->BackFormGUIDFiledValue = back.Text("FormGUIDFieldValue");
        form->BackFormSelectedFilter = back.Text("FormSelectedFilter");
        const QString breadcrumb = back.BreadcrumbText();
        const QString name = back.Text("FormNameFieldValue");
        // A breadcrumb "Home" and a name "Visit" give "Home\Visit"; without a breadcrumb the text
        // is ">>Visit".
        form->LblBrowse->SetText(breadcrumb.isEmpty() ? QStringLiteral(">>") + name
                                                      : breadcrumb + QLatin1Char('\\') + name);
        form->PnlBrowse->SetHeight(form->LblBrowse->Height() + 10);
    } else {
        form->PnlBrowse->SetVisible(false);
    }
    form->LblQuestion_Type->SetText(QString());
    form->LblRecordCount->SetText(QString());
    form->LblRecordCount->SetVisible(false);
    form->NewAnswersDataset();
    form->Question_Description->SetText(QString());
    form->SyntaxMemo->Lines()->Clear();
    form->PnlQuestionDescription->SetHeight(30);
    form->BackForm = BackForm;
    // Order matters from here: these rows feed the lock check in SetupPollQuizOptions, which in
    // turn sets the limit and count that ShowAnswerPage(0) prints.
    form->SavedAnswersDataQry = ListProjectPollquizAnswers(
        QString(), QStringLiteral("Thread_GUID=") + QuotedWide(info.Rec_Thread_GUID) +
                       QStringLiteral(" AND Pollquiz_GUID=") + QuotedWide(info.Rec_Pollquiz_GUID) +
                       QStringLiteral(" AND ISNULL(PollquizAnswers.Rec_Deleted,0)=0"));
    form->SetupPollQuizOptions();
    form->ShowAnswerPage(0);
    form->Show();
}

// Makes these members reachable by their string names. Renaming a string changes the name outside
// code sees, even if the C++ member keeps its own.
KV_REFLECT(TFrmPollquizAnswers) {
    using F = TFrmPollquizAnswers;
    c.Field("pollQuizLimit", &F::pollQuizLimit);
    c.Field("pollQuizRecordCount", &F::pollQuizRecordCount);
    c.Field("pollQuizLock", &F::pollQuizLock);
    c.Field("stopGoBack", &F::stopGoBack);
    c.Field("TotalQuestionCount", &F::TotalQuestionCount);
    c.Field("ActiveQuestionIndex", &F::ActiveQuestionIndex);
    c.Field("OnCompletedScript", &F::OnCompletedScript);
    c.Field("OnCompleteErrorScript", &F::OnCompleteErrorScript);
    c.Field("OnHideScript", &F::OnHideScript);
    c.Method("PostCurrentAnswerToCloud", &F::PostCurrentAnswerToCloud, {}, mvPublished);
}

} // namespace kv
