// The design surface on a form of 200 buttons, at screen scale 1 and 2:
//  - a drag step: one mouse move on the image, which redraws the form's
//    snapshot and places the ghost, then the window's repaint;
//  - the snapshot alone of a form that did not change (as in a drag): the
//    form paints itself, and the picture at the scale is kept;
//  - a release: the control takes the ghost's place, the snapshot is
//    redrawn and the structure tree rebuilt.
// Target: a drag step within 16 ms (one frame at 60 Hz).

#include "bench/qt_bench_main.h"
#include "app/script_classes.h"
#include "designer/designer_facade.h"
#include "designer/designer_window.h"
#include "environment/script_environment.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/platform_services.h"
#include "platform/ui/tab_set.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kv;

namespace {

class TBenchScreenScale : public TScreenService {
public:
    explicit TBenchScreenScale(float scale) : FScale(scale) {}
    float GetScreenScale() override { return FScale; }

private:
    float FScale;
};

// 200 buttons of 80 by 30 in rows of 10 on a 1000 by 800 form.
QStringList DesignOf200Buttons() {
    QStringList lines{"object Form1: TForm1", "  ClientHeight = 800", "  ClientWidth = 1000"};
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("  object KvButton%1: TKvButton").arg(i + 1)
              << QStringLiteral("    Position.X = %1").arg(8 + (i % 10) * 96)
              << QStringLiteral("    Position.Y = %1").arg(8 + (i / 10) * 38)
              << QStringLiteral("    Size.Width = 80") << QStringLiteral("    Size.Height = 30")
              << QStringLiteral("    Text = 'Button %1'").arg(i + 1) << QStringLiteral("  end");
    lines << QStringLiteral("end");
    return lines;
}

struct TSurfaceBench {
    explicit TSurfaceBench(float scale) : Previous(TPlatformServices::SetScreenScale(new TBenchScreenScale(scale))) {
        rFFM_File unit;
        unit.IsOpen = true;
        unit.Kind = 2;
        unit.Name = QStringLiteral("F");
        unit.ModName = QStringLiteral("PROJECT.SCRIPT");
        unit.ValStr = QStringLiteral("NXFormCode");
        unit.Guid_Cod = QStringLiteral("F-cod");
        unit.Guid_Des = QStringLiteral("F-des");
        unit.Content_Cod = {QStringLiteral("unit F;")};
        unit.Content_Des = DesignOf200Buttons();
        Facade = std::make_unique<cFFM>(nullptr);
        Facade->IDE(arFFM_File{unit});
        W = Facade->DesignForm;
        W->SetClientWidth(1600);
        W->SetClientHeight(1000);
        W->TabSet1->SetTabIndex(0);
        W->TabSet2->SetTabIndex(1);
        Application()->ProcessMessages();
    }
    ~TSurfaceBench() {
        Facade.reset();
        delete TPlatformServices::SetScreenScale(Previous);
    }
    void Mouse(int what, float x, float y) {
        const TPointF p = W->ImageFFM->LocalToAbsolute({x, y});
        if (what == 0) W->MouseDown(mbLeft, {}, p.X, p.Y);
        if (what == 1) W->MouseMove(TShiftState{ssLeft}, p.X, p.Y);
        if (what == 2) W->MouseUp(mbLeft, {}, p.X, p.Y);
    }

    TScreenService* Previous;
    std::unique_ptr<cFFM> Facade;
    TForm_FFM_Main* W = nullptr;
};

// KvButton55 stands at (488, 213).
void BM_DragStep(benchmark::State& state) {
    TSurfaceBench bench(float(state.range(0)));
    bench.Mouse(0, 500, 220);
    // The press selects: the inspector lays out its rows before the first step.
    Application()->ProcessMessages();
    float dx = 0;
    for (auto _ : state) {
        dx = dx >= 64 ? 0 : dx + 3;
        bench.Mouse(1, 500 + dx, 220);
        Application()->ProcessMessages();
    }
    bench.Mouse(2, 500 + dx, 220);
}
BENCHMARK(BM_DragStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The snapshot alone: the form painted into the picture at the scale.
void BM_Snapshot(benchmark::State& state) {
    TSurfaceBench bench(float(state.range(0)));
    for (auto _ : state) bench.W->Refresh_FFM(true);
}
BENCHMARK(BM_Snapshot)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Release(benchmark::State& state) {
    TSurfaceBench bench(float(state.range(0)));
    float dx = 8;
    for (auto _ : state) {
        state.PauseTiming();
        dx = -dx;
        bench.Mouse(0, 500, 220);
        bench.Mouse(1, 500 + dx, 220);
        state.ResumeTiming();
        bench.Mouse(2, 500 + dx, 220);
    }
}
BENCHMARK(BM_Release)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(
        argc, argv,
        [] {
            AddClientScriptClasses();
            ResetScriptEnvironment();
            return true;
        },
        [] { FreeScriptEnvironment(); });
}
