// Recording what the member ticked and typed into the answer set, and
// sending the set. A saved answer still given travels with its
// Answer_GUID (an update), a new one with an empty Answer_GUID (an
// insert), a saved answer no longer given as a copy with Rec_Deleted 1.
// The post runs in a pool task; every script and every change of controls
// is handed to the user-interface thread, the task waiting for it.

#include "business/pollquiz_answers_form.h"

#include "business/pollquiz_back_form.h"
#include "business/screen_hand_over.h"
#include "cloud/business_procedures.h"
#include "environment/application_object.h"
#include "environment/open_form_params.h"
#include "environment/selected_info.h"
#include "platform/base/localization.h"
#include "platform/base/template_forms.h"
#include "platform/base/text_helpers.h"
#include "platform/base/typed_numbers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/dialog_helpers.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_box.h"
#include "shell/forms/template_binding.h"
#include "shell/result_frames.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/tool_controls.h"

#include <QFile>
#include <memory>

namespace kv {

namespace {

// Falls back to an empty record when no selection exists, so callers can read members without a
// null test; the thread GUID is then simply empty.
const TPSelectedInfo& PostingInfo() {
    static TPSelectedInfo none;
    return GlobalSelectedInfo() ? *GlobalSelectedInfo() : none;
}

void SetAnswerField(TKvJSONQuery* q, const char* name, const QString& value) {
    // A column the dataset lacks is passed over silently, so a misspelt name loses the value
    // without any error.
    if (TField* f = q->FindField(QString::fromLatin1(name))) f->SetAsString(value);
}

// The tag of a check control holds the choice GUID, a semicolon and the saved answer's GUID. C1;A9
// gives choice C1 and answer A9, an update; C1 alone gives an empty Answer_GUID, an insert. The
// new record is left open for editing: the caller adds the typed value and must then call Post.
void AppendAnswer(TKvJSONQuery* answers, const QString& tag, const QString& questionGuid) {
    answers->Append();
    SetAnswerField(answers, "Rec_Deleted", QStringLiteral("0"));
    SetAnswerField(answers, "Answer_GUID", tag.section(QLatin1Char(';'), 1));
    SetAnswerField(answers, "Answer_Question_GUID", questionGuid);
    SetAnswerField(answers, "Answer_Choice_GUID", tag.section(QLatin1Char(';'), 0, 0));
    SetAnswerField(answers, "Answer_Thread_GUID", PostingInfo().Rec_Thread_GUID);
}

// The decimal a saved answer states: its number, or its text read with
// "." as the service writes it.
double SavedDecimal(const TField* saved) {
    // Null is tested first so that a saved answer without a decimal counts as 0.
    if (saved->IsNull()) return 0;
    if (saved->DataType() != ftString && saved->DataType() != ftWideString) return saved->AsFloat();
    double value = 0;
    // The invariant format reads 2.5 as two and a half even where the user's system writes a
    // comma. A text that is no number gives 0, so the copy still gets a value.
    return TryStrToFloat(saved->AsString().trimmed(), value, TFormatSettings::Invariant()) ? value : 0;
}

// Narrows the set to one question and deletes until nothing is left. Each deletion shrinks the
// filtered count, so the loop goes back to the first record every time and does not step forward.
// The filter is off at the end, and callers append to the full set.
void RemoveAnswersOf(TKvJSONQuery* answers, const QString& questionGuid) {
    answers->SetFiltered(false);
    answers->SetFilter(QStringLiteral("Answer_Question_GUID=") + QuotedWide(questionGuid));
    answers->SetFiltered(true);
    while (answers->RecordCount() > 0) {
        answers->First();
        answers->Delete();
    }
    answers->SetFiltered(false);
}

// The JSON of the thread's identity and completion; each text escaped, so a
// name with a quote is stored as it stands.
QString CompletedThreadJson(const TPSelectedInfo& info) {
    QString out = QStringLiteral("[{");
    const std::pair<const char*, const QString*> members[] = {
        {"Thread_GUID", &info.Rec_Thread_GUID}, {"Thread_Code", &info.Rec_Thread_Code}, {"Thread_Name", &info.Rec_Thread_Name}};
    for (const auto& [name, value] : members) {
        out += QLatin1Char('"') + QLatin1String(name) + QStringLiteral("\":");
        AppendJSONString(out, *value, jfText);
        out += QLatin1Char(',');
    }
    // Each member above ends with a comma, which is valid only because this fixed member always
    // follows. The value 1 marks the thread as completed.
    return out + QStringLiteral("\"Thread_Value_Integer\":1 }]");
}

} // namespace

// Starts an empty answer set. The sample record is there only to give the dataset its columns;
// EmptyDataSet then drops the record and keeps them. A field that is to be recorded and sent must
// therefore appear in the sample, since SetAnswerField ignores unknown names.
void TFrmPollquizAnswers::NewAnswersDataset() {
    delete QuestionAnswersDataQry;
    QuestionAnswersDataQry = JsonToQuery(QStringLiteral(
        R"([{"Rec_Deleted":"0","Answer_GUID":"ABCDE","Answer_Question_GUID":"ABCDE","Answer_Choice_GUID":"ABCDE",)"
        R"("Answer_Thread_GUID":"ABCDE","Answer_Value_Text":"ABCDE","Answer_Value_Str":"ABCDE",)"
        R"("Answer_Value_Integer":"123","Answer_Value_Float":0.0,"Answer_Value_Date":"2023-01-01"}])"));
    QuestionAnswersDataQry->EmptyDataSet();
}

void TFrmPollquizAnswers::WriteAnswerFile() {
    // With a filter left on, the file could miss the answers to other questions. Callers can rely
    // on the set being unfiltered afterwards.
    QuestionAnswersDataQry->SetFiltered(false);
    SaveTextFile(AnswerFileName(), QuestionAnswersDataQry->GetJSONString());
}

// Replaces the question's answers by what the controls show now: all earlier ones are removed,
// then each ticked choice is added again. A choice no longer ticked therefore vanishes from the
// set, and that absence is what BtnSendSurveyClick later turns into a deletion.
void TFrmPollquizAnswers::InsertUpdateAnswer() {
    if (!QuestionAnswersDataQry) return;
    // The label that shows the question also carries its GUID.
    const QString question = Question_Description->TagString();
    RemoveAnswersOf(QuestionAnswersDataQry, question);
    // The tag holds the highest row number and not a count, hence the <=. A number without a row
    // gives null, and the inner loop is then skipped.
    for (int i = 0; i <= VertSCThreadFields->Tag(); ++i) {
        TComponent* row = VertSCThreadFields->FindComponent(QStringLiteral("LytChoice_") + QString::number(i));
        for (int c = 0; row && c < row->ComponentCount(); ++c) {
            auto* selection = ObjectAs<TCheckControl>(row->Components(c));
            if (!selection || !selection->IsChecked()) continue;
            AppendAnswer(QuestionAnswersDataQry, selection->TagString(), question);
            // A ticked control points to its editor through TagObject, and its Tag says which
            // value column the editor fills. Other tags record the tick alone, and so does an
            // editor of an unexpected type.
            TObject* editor = selection->TagObject();
            switch (selection->Tag()) {
            case 1:
                if (auto* memo = ObjectAs<TKvProMemo>(editor))
                    SetAnswerField(QuestionAnswersDataQry, "Answer_Value_Text", memo->TypedText());
                break;
            case 2:
                if (auto* edit = ObjectAs<TKvProEdit>(editor)) SetAnswerField(QuestionAnswersDataQry, "Answer_Value_Str", edit->Text());
                break;
            case 3:
                if (auto* edit = ObjectAs<TKvProEdit>(editor)) SetAnswerField(QuestionAnswersDataQry, "Answer_Value_Integer", edit->Text());
                break;
            case 4:
                // TypedDecimalsReadable has refused a text that is no number.
                if (auto* edit = ObjectAs<TKvProEdit>(editor))
                    QuestionAnswersDataQry->FieldByName(QStringLiteral("Answer_Value_Float"))
                        ->SetAsFloat(ReadTypedNumber(edit->Text(), kDecimalAnswerCharacters).Value);
                break;
            case 5:
                if (auto* date = ObjectAs<TKvDateEdit>(editor))
                    SetAnswerField(QuestionAnswersDataQry, "Answer_Value_Date", FormatDateTime(QStringLiteral("YYYY-MM-DD"), date->Date()));
                break;
            default:
                break;
            }
            // Posted once per choice, after its value is in, since the next AppendAnswer starts
            // another record.
            QuestionAnswersDataQry->Post();
        }
    }
    WriteAnswerFile();
}

// The counterpart for a grid, where each sub-question is a row and each choice a column. The row
// number and the dataset move together, so the grid must have been built in the dataset's order.
// Counting starts at 1 in both directions, leaving out row 0 and column 0.
void TFrmPollquizAnswers::InsertUpdateAnswerGrid() {
    if (!QuestionAnswersDataQry || !GridSubQuestionsDataQry || !GridSubQuestionsDataQry->Active()) return;
    int row = 1;
    for (GridSubQuestionsDataQry->First(); !GridSubQuestionsDataQry->Eof(); GridSubQuestionsDataQry->Next(), ++row) {
        const QString guid = GridSubQuestionsDataQry->FieldByName(QStringLiteral("Question_GUID"))->AsString();
        // A row without any control has nothing to read. It is skipped before the removal, so
        // answers already in the set for that sub-question are kept. A row that has controls but
        // no tick loses its answers.
        bool hasChoices = false;
        for (int k = 1; k < GridPanelSurvey->ColumnCollection()->Count(); ++k)
            hasChoices = hasChoices || GridPanelSurvey->ControlAt(k, row);
        if (!hasChoices) continue;
        RemoveAnswersOf(QuestionAnswersDataQry, guid);
        for (int k = 1; k < GridPanelSurvey->ColumnCollection()->Count(); ++k) {
            auto* cell = ObjectAs<TCheckControl>(GridPanelSurvey->ControlAt(k, row));
            if (!cell || !cell->IsChecked()) continue;
            AppendAnswer(QuestionAnswersDataQry, cell->TagString(), guid);
            QuestionAnswersDataQry->Post();
        }
    }
    WriteAnswerFile();
}

// Checks whether sending is allowed, records the question on screen, marks dropped answers as
// deleted and starts the post. The checks come first, so a refused press leaves the answer set as
// it was.
void TFrmPollquizAnswers::BtnSendSurveyClick(TObject*) {
    if (!BtnSendSurvey->Enabled()) return;
    // The saved answers may still be filtered to one question. The filter comes off so that the
    // count, and the loop further down, cover the whole poll.
    if (SavedAnswersDataQry) SavedAnswersDataQry->SetFiltered(false);
    const bool answeredBefore = SavedAnswersDataQry && SavedAnswersDataQry->Active() && SavedAnswersDataQry->RecordCount() > 0;
    // A limit of 0 means no limit. With a limit of 10 and 10 records, a member without saved
    // answers is refused, while one who has answered before may still change the answers, as that
    // adds no new participant.
    if (pollQuizLimit > 0 && pollQuizRecordCount >= pollQuizLimit && !answeredBefore) {
        ShowMessage(LocalizeText(
            QStringLiteral("The limit has been reached. You cannot record any more.|Sınıra ulaşıldı. Daha fazla kayıt yapamazsınız.")));
        return;
    }
    if (pollQuizLock) {
        ShowMessage(LocalizeText(QStringLiteral("The record has been locked.|Kayıt kilitlendi.")));
        return;
    }
    if (!CurrentQuestionIsGrid()) {
        // Has to come before the recording, which takes the number as read and does not test it
        // again.
        if (!TypedDecimalsReadable()) return;
        InsertUpdateAnswer();
    }
    // Looks for each saved answer in the set by its GUID. With A1 and A2 saved and only A1 still
    // ticked, A2 is not found and is copied in as deleted. The copy keeps its GUID, so if the post
    // fails and the button is pressed again, a copy still in the set is found and not added twice.
    if (answeredBefore) {
        for (SavedAnswersDataQry->First(); !SavedAnswersDataQry->Eof(); SavedAnswersDataQry->Next()) {
            const QString guid = SavedAnswersDataQry->FieldByName(QStringLiteral("Answer_GUID"))->AsString();
            QuestionAnswersDataQry->SetFilter(QStringLiteral("Answer_GUID=") + QuotedWide(guid));
            QuestionAnswersDataQry->SetFiltered(true);
            const bool given = QuestionAnswersDataQry->RecordCount() > 0;
            // Taken off before the append, so the new record is not added under a filter made for
            // another search.
            QuestionAnswersDataQry->SetFiltered(false);
            if (given) continue;
            QuestionAnswersDataQry->Append();
            CopyRecordTo(SavedAnswersDataQry, QuestionAnswersDataQry);
            // Set again after the copy because the saved column may hold text where the answer set
            // expects a number.
            if (TField* saved = SavedAnswersDataQry->FindField(QStringLiteral("Answer_Value_Float")))
                QuestionAnswersDataQry->FieldByName(QStringLiteral("Answer_Value_Float"))
                    ->SetAsFloat(SavedDecimal(saved));
            SetAnswerField(QuestionAnswersDataQry, "Rec_Deleted", QStringLiteral("1"));
            SetAnswerField(QuestionAnswersDataQry, "Answer_Value_Date", QStringLiteral("2023-01-01"));
            QuestionAnswersDataQry->Post();
        }
    }
    QuestionAnswersDataQry->SetFiltered(false);
    const QString json = QuestionAnswersDataQry->GetJSONString();
    // An empty set gives a text as short as [], which is not worth a post; a single record is far
    // longer than ten characters.
    if (json.trimmed().length() > 10) DoPollquizPost(json);
}

void TFrmPollquizAnswers::DoPollquizPost(const QString& AJson) {
    // One post per press: a second press would insert the new answers again.
    BtnSendSurvey->SetEnabled(false);
    // The text is copied into the task because this method returns before the task has run. The
    // form is held by a bare pointer, so it must exist until PostTask ends.
    TTask::Run([this, AJson] { PostTask(AJson); });
}

// Runs in the pool: the hook before, the save, the success or failure steps, the hook after. If
// the first hook returns false, the save is skipped and the steps are those of a failed save.
void TFrmPollquizAnswers::PostTask(const QString& AJson) {
    TFrmPollquizAnswers* form = this;
    const QString module =
        TemplateTableName(TFormTemplate(ftPollquizs)) + QStringLiteral("ANSW.SCRIPT") + QStringLiteral(".BtnPost");
    const QString scripter = TemplateTableName(TFormTemplate(ftPollquizs)) + QStringLiteral("AnswerForm");
    // The opener's completion and error routines stay in the active
    // scripter's reach (RunScreenHook keeps it).
    const auto runHook = [&](const QString& event) {
        bool resume = true;
        // The lambda writes to a local variable by reference, which works only because
        // OnScreenThread returns after the lambda has finished.
        OnScreenThread(form, [&] { resume = RunScreenHook(form, module, event, scripter); });
        return resume;
    };
    const bool resume = runHook(QStringLiteral("OnBeforeClick"));
    bool posted = false;
    // The call to the service stays in the pool task, so the screen keeps responding while it
    // lasts.
    if (resume) posted = SavePollquizAnswer(AJson);
    if (posted) {
        // These steps need the saved answers: the thread is marked completed and the local answer
        // file deleted only now. After a failure the file stays, and with it what the member
        // entered.
        OnScreenThread(form, [&] {
            ShowSuccessFrame(form, form->PollquizAnswerSuccessScreen, LocalizeText(QStringLiteral("Successfuly|Başarılı")));
            SaveTemplateRecord(ftThreadsView, CompletedThreadJson(PostingInfo()));
            QFile::remove(form->AnswerFileName());
            form->RunHookScript(form->OnCompletedScript);
        });
        // Leaves the success frame in view for a second and a half. The sleep is in the pool task
        // and does not block the screen.
        TThread::Sleep(1500);
        OnScreenThread(form, [&] {
            // The opener may have been closed during the save or the pause, so it is refreshed
            // only if it still exists and is a template form.
            if (IsTemplateForm(form->BackForm) && IsLiveObject(form->BackForm))
                TPollquizBackFormView(form->BackForm).ClickRefresh();
            form->Hide();
        });
    } else {
        OnScreenThread(form, [&] {
            form->RunHookScript(form->OnCompleteErrorScript);
            ShowFailedFrame(form, form->PollquizAnswerFailedScreen,
                            LocalizeText(QStringLiteral("Error while posting the Template Record|Kayıt Yapılırken Hata Oluştu")));
            // DoPollquizPost switched the button off; here it comes back so that the member can
            // try again. After a success it stays off and the form is hidden.
            form->BtnSendSurvey->SetEnabled(true);
        });
    }
    // Runs after either outcome, even when the first hook stopped the save, and its answer is not
    // used.
    runHook(QStringLiteral("OnAfterClick"));
}

} // namespace kv
