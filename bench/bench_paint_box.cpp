// The drawing surface's cost does not grow with the drawing: on a
// 1920 x 1080 surface, a mouse move of a pen stroke costs the same after
// 100 segments as after 9,900 (each move commits one segment), and one
// paint (the picture plus one pending shape) costs the same after 10 and
// after 10,000 segments. Compare the rows of each benchmark by their
// argument.

#include "bench/qt_bench_main.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "wrappers/ui/paint_box.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace kv;

namespace {

struct TSurface {
    TForm* Form;
    TkvPaintBox* Box;
    TSurface() : Form(new TForm(nullptr, 0)) {
        Form->AfterConstruction();
        Form->SetClientWidth(1920);
        Form->SetClientHeight(1080);
        Box = new TkvPaintBox(Form);
        Box->SetThickness(3);
    }
    ~TSurface() { TObject::Free(Form); }
    // The i-th point of a stroke that zigzags across the surface in short
    // steps.
    static TPointF StrokePoint(int i) {
        const int row = i / 180, column = i % 180;
        const float x = 20 + float(row % 2 ? 179 - column : column) * 10;
        return {x, 20 + float(row % 100) * 10 + float(std::sin(i * 0.3) * 4)};
    }
    void Stroke(int from, int count) {
        for (int i = from; i < from + count; ++i) {
            const TPointF p = StrokePoint(i);
            Box->MouseMove({}, p.X, p.Y);
        }
    }
};

void BM_PenStrokeMoveAfterSegments(benchmark::State& state) {
    TSurface s;
    const TPointF start = TSurface::StrokePoint(0);
    s.Box->MouseDown(TMouseButton::mbLeft, {}, start.X, start.Y);
    const int drawn = int(state.range(0));
    s.Stroke(1, drawn);
    int next = drawn + 1;
    for (auto _ : state) {
        const TPointF p = TSurface::StrokePoint(next++);
        s.Box->MouseMove({}, p.X, p.Y);
    }
    s.Box->MouseUp(TMouseButton::mbLeft, {}, 0, 0);
    state.SetItemsProcessed(state.iterations());
}
// The first hundred segments and the last hundred of a 10,000-segment stroke.
BENCHMARK(BM_PenStrokeMoveAfterSegments)->Arg(0)->Arg(9900)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly();

void BM_PaintAfterSegments(benchmark::State& state) {
    TSurface s;
    const TPointF start = TSurface::StrokePoint(0);
    s.Box->MouseDown(TMouseButton::mbLeft, {}, start.X, start.Y);
    s.Stroke(1, int(state.range(0)));
    s.Box->MouseUp(TMouseButton::mbLeft, {}, 0, 0);
    // One pending rectangle to preview.
    s.Box->SetFuncDraw(fdRectangle);
    s.Box->MouseDown(TMouseButton::mbLeft, {}, 100, 100);
    s.Box->MouseMove({}, 900, 700);
    TBitmap screen(1920, 1080);
    TCanvas* canvas = screen.Canvas();
    for (auto _ : state) {
        canvas->BeginScene();
        s.Box->PaintTo(canvas, TRectF(0, 0, 1920, 1080));
        canvas->EndScene();
    }
}
BENCHMARK(BM_PaintAfterSegments)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv);
}
