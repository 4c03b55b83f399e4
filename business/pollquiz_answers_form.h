#pragma once
// TFrmPollquizAnswers: the screen on which a member answers one pollquiz
// (survey or exam) for one thread. Pages: 0 start, 1 question, 2 finish,
// 3 grid. The member moves through the top-level questions; a grid header
// counts as its rows, so the step counter reads "i/n" over plain questions
// plus grid rows. Answers are recorded into QuestionAnswersDataQry as the
// member leaves a question or a grid, and Send posts the whole set (with
// deletion copies of saved answers no longer given) from a pool task.
//
// One screen at a time: every opening (ShowPollquizAnswers) frees the
// previous screen and starts from an empty answer set.

#include "platform/ui/form.h"

#include <QString>

namespace kv {

class TButton;
class TControl;
class TFrameKavrenaFailed;
class TFrameKavrenaSuccessful;
class TImage;
class TKVGridPanelLayout;
class TKvJSONQuery;
class TKvSyntaxMemo;
class TLabel;
class TLayout;
class TPanel;
class TRectangle;
class TScrollBox;
class TVertScrollBox;

// What a decimal answer's edit lets be typed (and the user's own decimal
// separator): a decimal answer is shown and typed with a comma.
inline const QString kDecimalAnswerCharacters = QStringLiteral("0123456789,");

class TFrmPollquizAnswers : public TForm {
    KV_OBJECT(TFrmPollquizAnswers, TForm)
public:
    explicit TFrmPollquizAnswers(TComponent* AOwner);
    ~TFrmPollquizAnswers() override;

    TRectangle* RecTopBar = nullptr;
    TButton* BtnGoBack = nullptr;
    TButton* BtnStartPollQuiz = nullptr;
    TLabel* LblRecordCount = nullptr;
    TLayout* LytStartSurvey = nullptr;
    TLabel* LblSurveyName = nullptr;
    TLabel* LblSurveyLimit = nullptr;
    TButton* BtnStartSurvey = nullptr;
    TLayout* LytSurveyBody = nullptr;
    TVertScrollBox* VertScrollBody = nullptr;
    TPanel* PnlBrowse = nullptr;
    TLabel* LblBrowse = nullptr;
    TPanel* PnlQuestionDescription = nullptr;
    TLabel* Question_Description = nullptr;
    TKvSyntaxMemo* SyntaxMemo = nullptr;
    TLabel* LblQuestion_Type = nullptr;
    TImage* RecQuestion_Image = nullptr;
    TPanel* PnlQuestion = nullptr;
    TVertScrollBox* VertSCThreadFields = nullptr;
    TLayout* LytDirection = nullptr;
    TButton* BtnPrior = nullptr;
    TButton* BtnNext = nullptr;
    TLayout* LytGridBody = nullptr;
    TPanel* PnlGridBody = nullptr;
    TScrollBox* VHScrollBoxGrid = nullptr;
    TKVGridPanelLayout* GridPanelSurvey = nullptr;
    TLayout* LytDirection2 = nullptr;
    TButton* BtnGridPrior = nullptr;
    TButton* BtnGridNext = nullptr;
    TLayout* LytFinishSurvey = nullptr;
    TLabel* LblEndOfSurvey = nullptr;
    TButton* BtnPrevious = nullptr;
    TButton* BtnSendSurvey = nullptr;

    std::int32_t pollQuizLimit = -1;
    std::int32_t pollQuizRecordCount = 0;
    bool pollQuizLock = false;
    bool stopGoBack = false;
    std::int32_t TotalQuestionCount = 0;
    std::int32_t SurveyGridCount = 0;
    QString BackFormSelectedFilter;
    TKvJSONQuery* SavedAnswersDataQry = nullptr;
    TKvJSONQuery* QuestionsDataQry = nullptr;
    TKvJSONQuery* QuestionChoicesDataQry = nullptr;
    TKvJSONQuery* QuestionAnswersDataQry = nullptr;
    TKvJSONQuery* GridSubQuestionsDataQry = nullptr;
    std::int32_t ActiveQuestionIndex = 0;
    TFrameKavrenaSuccessful* PollquizAnswerSuccessScreen = nullptr;
    TFrameKavrenaFailed* PollquizAnswerFailedScreen = nullptr;
    QString BackFormGUIDFiledValue;
    TComponent* BackForm = nullptr;
    QString OnCompletedScript;
    QString OnCompleteErrorScript;
    QString OnHideScript;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void BtnGoBackClick(TObject* Sender);
    void BtnStartSurveyClick(TObject* Sender);
    void BtnNextClick(TObject* Sender);
    void BtnPriorClick(TObject* Sender);
    void BtnPreviousClick(TObject* Sender);
    void BtnGridNextClick(TObject* Sender);
    void BtnGridPriorClick(TObject* Sender);
    void BtnSendSurveyClick(TObject* Sender);
    void TypedAnswerChange(TObject* Sender);
    void CommonCheckBoxClick(TObject* Sender);

    void SetupPollQuizOptions();
    void ShowAnswerPage(int APage);
    void SetNavigationCaptions();
    void SetFormTheme();
    void RunHookScript(const QString& AScript);
    void CountGridQuestions();
    void LoadGridSubQuestions();

    void DisplayQuestion(const QString& AMove);
    void DisplayGridQuestion(const QString& AMove);
    bool HasCheckedChoice(bool AGridMode, int ARightChoice);
    void ShowQuestionHint(int ARequired);
    float MeasureTextHeight(TLabel* ALabel, float AWidth, const QString& AText);
    void ClearAnswerGrid();
    void BuildGridColumns(int AColumnCount);
    void BuildGridRows(int ARowCount);

    void NewAnswersDataset();
    void InsertUpdateAnswer();
    void InsertUpdateAnswerGrid();
    void DoPollquizPost(const QString& AJson);
    void PostCurrentAnswerToCloud() {}

    // The file every recording writes the answer set to.
    QString AnswerFileName() const;
    // Whether the question shown is a grid header.
    bool CurrentQuestionIsGrid() const;

private:
    // The fields of the controls the design made (see pollquiz_answers_design.cpp).
    void BindDesignedControls();
    // Every ticked decimal answer of the question shown holds a number;
    // otherwise the member is told and stays on the question.
    bool TypedDecimalsReadable();
    void WriteAnswerFile();
    void PositionOnGridHeader();
    void ShowStepCounter();
    void PostTask(const QString& AJson);
    std::uint32_t FThemeColor = 0;
    bool FThemed = false;
};

// Registers the screen's design (once); every new screen reads it.
void RegisterPollquizAnswersDesign();

// The screen of the current opening, nil before the first and after close.
TFrmPollquizAnswers*& FrmPollquizAnswers();

// Opens the answering screen for the thread and pollquiz of the selected
// record context (see the class comment); the environment's screen hook.
void ShowPollquizAnswers(TComponent* BackForm, const QString& OnCompletedScript,
                         const QString& OnCompleteErrorScript, const QString& OnHideScript);

// The bilingual text localised, every "||" inside it kept.
QString LocalizeKeepDoublePipes(const QString& AText);
// "\n" as a line feed, "\t" as a blank, "\r" as a carriage return.
QString UnescapeText(const QString& AText);

} // namespace kv
