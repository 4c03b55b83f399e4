// A grid (matrix) question on the grid page: one row per sub-question, one
// column per choice of the first sub-question. The rows are numbered as
// steps: entered forwards the grid starts at the step after the question
// before it; entered backwards ("PRIOR") it is counted back from its end.

#include "business/pollquiz_answers_form.h"

#include "platform/base/localization.h"
#include "platform/base/number_helpers.h"
#include "platform/base/text_helpers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/font.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"

namespace kv {

namespace {

// Gives an empty string for a null, closed or exhausted query and for an unknown field; numeric
// reads pass that to StrToIntDefTrim and get 0.
QString GridFieldText(TKvJSONQuery* q, const char* name) {
    TField* f = q && q->Active() && !q->Eof() ? q->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

struct TGridChoice {
    QString Guid;
    QString Description;
    int Type;
};

// The choices of one sub-question, in order.
std::vector<TGridChoice> SubQuestionChoices(TKvJSONQuery* choices, const QString& questionGuid) {
    std::vector<TGridChoice> out;
    if (!choices || !choices->Active()) return out;
    // The choices are copied out because this one query is refiltered for each row, and the
    // headings must outlive that. The query is left unfiltered.
    choices->SetFilter(QStringLiteral("Choice_Question_GUID=") + QuotedWide(questionGuid));
    choices->SetFiltered(true);
    for (choices->First(); !choices->Eof(); choices->Next())
        out.push_back({GridFieldText(choices, "Choice_GUID"), GridFieldText(choices, "Choice_Description"),
                       StrToIntDefTrim(GridFieldText(choices, "Choice_Type"), 0)});
    choices->SetFiltered(false);
    return out;
}

// Replaces the query's filter and ends with filtering off, so a caller's own filter does not
// survive the call.
bool AnswerFound(TKvJSONQuery* q, const QString& filter) {
    if (!q || !q->Active()) return false;
    q->SetFilter(filter);
    q->SetFiltered(true);
    const bool found = q->RecordCount() > 0;
    q->SetFiltered(false);
    return found;
}

TKvProLabel* GridLabel(TKVGridPanelLayout* grid, const QString& name, const QString& text, bool left) {
    auto* label = new TKvProLabel(grid);
    label->SetName(name);
    label->SetText(text);
    label->SetAlign(TAlignLayout::Client);
    label->Margins()->SetRight(left ? 5 : 0);
    label->Margins()->SetTop(left ? 5 : 0);
    return label;
}

} // namespace

void TFrmPollquizAnswers::ClearAnswerGrid() {
    GridPanelSurvey->ClearControls();
    GridPanelSurvey->ColumnCollection()->Clear();
    GridPanelSurvey->RowCollection()->Clear();
    GridPanelSurvey->Position()->SetX(10);
    GridPanelSurvey->Position()->SetY(10);
    // KvTagInt is the number of sub-question rows. It is zeroed here because DisplayGridQuestion
    // can return before building, and HasCheckedChoice then answers false.
    GridPanelSurvey->KvTagInt = 0;
}

void TFrmPollquizAnswers::BuildGridColumns(int AColumnCount) {
    // AColumnCount includes the label column, so three choices arrive as 4 and the label column
    // gets 20000 / 520, about 38.5 percent.
    const float first = 200.0f * 100.0f / (80.0f * AColumnCount + 200.0f);
    for (int i = 0; i < AColumnCount; ++i) {
        auto* column = static_cast<TCellItem*>(GridPanelSurvey->ColumnCollection()->Add());
        column->SetSizeStyle(TGridSizeStyle::Percent);
        column->SetValue(i == 0 ? first : (100.0f - first) / AColumnCount);
    }
}

// ARowCount includes the heading row. Equal shares match the height DisplayGridQuestion sets: four
// sub-questions give five rows of 20 percent in a height of 500, so 100 each.
void TFrmPollquizAnswers::BuildGridRows(int ARowCount) {
    for (int i = 0; i < ARowCount; ++i) {
        auto* row = static_cast<TCellItem*>(GridPanelSurvey->RowCollection()->Add());
        row->SetSizeStyle(TGridSizeStyle::Percent);
        row->SetValue(100.0f / ARowCount);
    }
}

// Expects the question cursor on the grid's header, where DisplayQuestion has moved it. Headings
// come from the first sub-question, then each sub-question becomes a row and ActiveQuestionIndex
// ends on the last row's step. Without sub-questions or headings, page 3 stays empty and the index
// is unchanged.
void TFrmPollquizAnswers::DisplayGridQuestion(const QString& AMove) {
    ClearAnswerGrid();
    ShowAnswerPage(3);
    const QString header = GridFieldText(QuestionsDataQry, "Question_GUID");
    GridPanelSurvey->KvTagStr = header;
    if (!GridSubQuestionsDataQry || !GridSubQuestionsDataQry->Active() || GridSubQuestionsDataQry->RecordCount() == 0)
        return;
    GridSubQuestionsDataQry->SetFiltered(false);
    GridSubQuestionsDataQry->SetFilter(QStringLiteral("Question_Matrix_GUID=") + QuotedWide(header));
    GridSubQuestionsDataQry->SetFiltered(true);
    const int rows = GridSubQuestionsDataQry->RecordCount();
    if (rows == 0) return;
    GridPanelSurvey->KvTagInt = rows;
    GridSubQuestionsDataQry->First();
    // Later rows are matched to these columns by position alone, so the sub-questions must list
    // their choices in the same order.
    const auto headings = SubQuestionChoices(QuestionChoicesDataQry, GridFieldText(GridSubQuestionsDataQry, "Question_GUID"));
    const int columns = int(headings.size());
    if (columns == 0) return;

    // One layout of the grid when it is complete, not one per cell.
    GridPanelSurvey->BeginUpdate();
    GridPanelSurvey->SetWidth(80.0f * columns + 200.0f);
    GridPanelSurvey->SetHeight((rows + 1) * 100.0f);
    BuildGridColumns(columns + 1);
    BuildGridRows(rows + 1);
    const bool prior = AMove.toUpper() == u"PRIOR";
    // The row loop adds one per row, so the index must first stand one step before the grid.
    // Forwards it arrives on the first row's step: 3 becomes 2, and four rows count 3 to 6.
    // Backwards it arrives on the last row's step: 6 - 4 is also 2, and the rows get the same
    // numbers.
    ActiveQuestionIndex -= prior ? rows : 1;

    TKvProLabel* title = GridLabel(GridPanelSurvey, QStringLiteral("QuestionDesc"),
                                   LocalizeKeepDoublePipes(GridFieldText(QuestionsDataQry, "Question_Description")), true);
    title->SetTag(0);
    GridPanelSurvey->AddControl(title, 0, 0);
    for (int k = 1; k <= columns; ++k) {
        TKvProLabel* heading = GridLabel(GridPanelSurvey, QStringLiteral("AnswerSelection") + QString::number(k),
                                         LocalizeKeepDoublePipes(headings[k - 1].Description), false);
        heading->SetTag(k - 1);
        GridPanelSurvey->AddControl(heading, k, 0);
    }
    int j = 0;
    for (GridSubQuestionsDataQry->First(); !GridSubQuestionsDataQry->Eof(); GridSubQuestionsDataQry->Next(), ++j) {
        const int kind = StrToIntDefTrim(GridFieldText(GridSubQuestionsDataQry, "Question_Type"), 0);
        ++ActiveQuestionIndex;
        const QString guid = GridFieldText(GridSubQuestionsDataQry, "Question_GUID");
        const auto choices = SubQuestionChoices(QuestionChoicesDataQry, guid);
        const int required = StrToIntDefTrim(GridFieldText(GridSubQuestionsDataQry, "Question_Required"), 0);
        TKvProLabel* rowLabel =
            GridLabel(GridPanelSurvey, QStringLiteral("Question") + QString::number(j),
                      QString::number(ActiveQuestionIndex) + QStringLiteral("-) ") +
                          LocalizeKeepDoublePipes(GridFieldText(GridSubQuestionsDataQry, "Question_Description")) +
                          (required == 1 ? QStringLiteral(" (*)") : QString()),
                      true);
        // HasCheckedChoice reads this back from the label: 0 lets the row stay blank, another
        // value demands a tick.
        rowLabel->KvTagInt = required;
        rowLabel->SetTag(j);
        GridPanelSurvey->AddControl(rowLabel, 0, j + 1);
        for (int k = 1; k <= int(choices.size()) && k <= columns; ++k) {
            const QString choiceGuid = choices[k - 1].Guid;
            const QString filter = QStringLiteral("Answer_Question_GUID=") + QuotedWide(guid) +
                                   QStringLiteral(" AND Answer_Choice_GUID =") + QuotedWide(choiceGuid);
            const bool ticked =
                AnswerFound(QuestionAnswersDataQry, filter) || (!prior && AnswerFound(SavedAnswersDataQry, filter));
            TCheckControl* cell = nullptr;
            if (kind == 3) {
                auto* radio = new TKvRadioButton(GridPanelSurvey);
                radio->SetText(QStringLiteral(" "));
                // The sub-question's GUID makes each row its own radio group; one shared name
                // would allow a single tick in the whole grid.
                radio->SetGroupName(QStringLiteral("PollquizGridRow_") + guid);
                cell = radio;
            } else if (kind == 4) {
                cell = new TKvCheckBox(GridPanelSurvey);
            } else {
                continue;
            }
            cell->SetWidth(30);
            cell->SetHeight(30);
            cell->SetAlign(TAlignLayout::Center);
            cell->Margins()->SetLeft(10);
            cell->SetTagString(choiceGuid + QLatin1Char(';'));
            cell->SetTag(choices[k - 1].Type);
            GridPanelSurvey->AddControl(cell, k, j + 1);
            cell->SetIsChecked(ticked);
        }
    }
    // Choices of more columns than the first sub-question has get no cell.
    GridPanelSurvey->EndUpdate();
}

// DisplayQuestion moves relative to the query's cursor, so the cursor must be back on this grid's
// header before NEXT or PRIOR. If the header is not found, the first question is taken.
void TFrmPollquizAnswers::PositionOnGridHeader() {
    if (!QuestionsDataQry || !QuestionsDataQry->Active()) return;
    for (QuestionsDataQry->First(); !QuestionsDataQry->Eof(); QuestionsDataQry->Next())
        if (GridFieldText(QuestionsDataQry, "Question_GUID").compare(GridPanelSurvey->KvTagStr, Qt::CaseInsensitive) == 0)
            return;
    QuestionsDataQry->First();
}

void TFrmPollquizAnswers::BtnGridNextClick(TObject*) {
    if (!HasCheckedChoice(true, 0)) {
        ShowMessage(LocalizeText(QStringLiteral("There are questions that need to be answered in this table.|Tabloda "
                                                "cevaplanması zorunlu olan sorular bulunmaktadır")));
        return;
    }
    // The index stands on the grid's last row here. With rows 3 to 6 and 8 steps in total, 6 < 8
    // goes on to step 7; with 6 steps in total the finish page follows.
    if (ActiveQuestionIndex < TotalQuestionCount) {
        // Recording comes before DisplayQuestion because a following grid question clears these
        // cells.
        InsertUpdateAnswerGrid();
        PositionOnGridHeader();
        ++ActiveQuestionIndex;
        ShowStepCounter();
        ShowAnswerPage(1);
        DisplayQuestion(QStringLiteral("NEXT"));
        return;
    }
    InsertUpdateAnswerGrid();
    ActiveQuestionIndex = TotalQuestionCount;
    ShowAnswerPage(2);
}

void TFrmPollquizAnswers::BtnGridPriorClick(TObject*) {
    if (stopGoBack) return;
    PositionOnGridHeader();
    // RecNo is 1 on the first question, which has none before it, so the start page is shown
    // instead.
    if (QuestionsDataQry && QuestionsDataQry->RecNo() > 1) {
        // Steps off the whole grid at once: rows 3 to 6 leave 6 - 4 = 2, the step before the grid.
        // Required rows are not checked on the way back.
        ActiveQuestionIndex -= GridPanelSurvey->KvTagInt;
        InsertUpdateAnswerGrid();
        ShowAnswerPage(1);
        DisplayQuestion(QStringLiteral("PRIOR"));
        ShowStepCounter();
        return;
    }
    ShowAnswerPage(0);
}

} // namespace kv
