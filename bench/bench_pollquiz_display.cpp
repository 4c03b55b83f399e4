// Showing survey questions offscreen: a 40-row grid of 8 columns and a
// question of 30 choices, each from the datasets the screen loads on
// start (made here from JSON, no cloud). Each shown under 50 ms.

#include "bench/qt_bench_main.h"
#include "business/pollquiz_answers_form.h"
#include "platform/data/json_query.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace kv;

namespace {

// Small helpers write survey records as JSON text, MakeScreen joins them into arrays and turns
// these into the form's datasets, and ShowFirst displays the first question over and over. Records
// are tied together by their guids: a choice names its question, and a grid row names its header.
// Text is pasted in without escaping, so only plain values such as G-1 may be passed.
QString Record(const QString& members) {
    return QLatin1Char('{') + members + QLatin1Char('}');
}

// For a grid row, matrix is the guid of the header it belongs to; a top-level question passes an
// empty one. Each arg call replaces the lowest numbered marker left, in all its places, so the
// order of the calls matters.
QString Question(const QString& guid, int type, const QString& matrix) {
    return Record(QStringLiteral(R"("Question_GUID":"%1","Question_Description":"Question %1","Question_Type":"%2",)"
                                 R"("Question_Required":"1","Question_RightChoice_ID":"","Question_SyntaxStyleID":"",)"
                                 R"("Question_Image":"","Question_Matrix_GUID":"%3")")
                      .arg(guid)
                      .arg(type)
                      .arg(matrix));
}

// The id also serves as name and description. Every fifth choice, with id 4, 9, 14 and so on, gets
// type 2 and the others 0: one choice in a row of 8, six in a list of 30.
QString Choice(const QString& guid, const QString& question, int id) {
    return Record(QStringLiteral(R"("Choice_GUID":"%1","Choice_Question_GUID":"%2","Choice_Name":"%3",)"
                                 R"("Choice_Description":"Choice %3","Choice_Type":"%4","Choice_ID":"%3")")
                      .arg(guid, question)
                      .arg(id)
                      .arg(id % 5 == 4 ? 2 : 0));
}

// A screen whose datasets hold one top-level question: a grid header with
// rows x columns, or a multiple-choice question with columns choices.
TFrmPollquizAnswers* MakeScreen(int rows, int columns) {
    // Created without an owner, so the caller must free it; ShowFirst does so after its loop.
    auto* form = TCommonCustomForm::Create<TFrmPollquizAnswers>(nullptr);
    form->NewAnswersDataset();
    QStringList choices;
    if (rows > 0) {
        form->QuestionsDataQry = JsonToQuery(QLatin1Char('[') + Question(QStringLiteral("G"), 3, QString()) + QLatin1Char(']'));
        QStringList subs;
        for (int r = 0; r < rows; ++r) {
            // Row 3 becomes G-3 and its choices G-3-0 to G-3-7, so guids stay unique over the 320
            // choices of a 40 x 8 grid.
            const QString sub = QStringLiteral("G-%1").arg(r);
            subs << Question(sub, 3, QStringLiteral("G"));
            for (int k = 0; k < columns; ++k) choices << Choice(sub + QStringLiteral("-%1").arg(k), sub, k);
        }
        form->GridSubQuestionsDataQry = JsonToQuery(QLatin1Char('[') + subs.join(QLatin1Char(',')) + QLatin1Char(']'));
    } else {
        form->QuestionsDataQry = JsonToQuery(QLatin1Char('[') + Question(QStringLiteral("Q"), 1, QString()) + QLatin1Char(']'));
        for (int k = 0; k < columns; ++k) choices << Choice(QStringLiteral("C%1").arg(k), QStringLiteral("Q"), k);
    }
    // Both branches only collect choices; the dataset is made once, here, for either kind of
    // question.
    form->QuestionChoicesDataQry = JsonToQuery(QLatin1Char('[') + choices.join(QLatin1Char(',')) + QLatin1Char(']'));
    // A grid counts its rows, not its single header.
    form->TotalQuestionCount = rows > 0 ? rows : 1;
    // Shown before it is returned, so opening the window is not part of the timed loop.
    form->Show();
    return form;
}

void ShowFirst(benchmark::State& state, int rows, int columns) {
    TFrmPollquizAnswers* form = MakeScreen(rows, columns);
    for (auto _ : state) {
        // Set again on each pass, so that every display starts from the same position whatever the
        // one before did to it.
        form->ActiveQuestionIndex = 1;
        form->DisplayQuestion(QStringLiteral("FIRST"));
        // Handles pending messages within the measured time, so work the display has queued is
        // counted too.
        Application()->ProcessMessages();
    }
    TObject::Free(form);
}

void BM_PollquizGrid40x8(benchmark::State& state) {
    ShowFirst(state, 40, 8);
}
BENCHMARK(BM_PollquizGrid40x8)->Unit(benchmark::kMillisecond);

void BM_PollquizQuestion30Choices(benchmark::State& state) {
    // Zero rows selects the multiple-choice branch, where the second number is the count of
    // choices.
    ShowFirst(state, 0, 30);
}
BENCHMARK(BM_PollquizQuestion30Choices)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv);
}
