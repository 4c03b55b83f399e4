// One frame of the game form's default game at 640 x 480 on OpenGL: the
// buffer pass into the 14 x 14 state image, the image pass into a frame
// buffer of the surface's size, its read-back and compositing onto a
// canvas. The frame budget is 16 ms (60 frames a second).
// Needs a display with OpenGL (Mesa's llvmpipe will do):
//   xvfb-run -a build/default/bench/bench_game_frame

#include "bench/qt_bench_main.h"
#include "platform/packs/runtime_shader_context.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "shell/forms/game_form.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kv;

static void BM_GameDefaultFrame640x480(benchmark::State& state) {
    auto* form = TCommonCustomForm::Create<TkvGameForm>(nullptr);
    form->kvBuildShader(2, TkvGameForm::DefaultBufferShader());
    form->kvBuildShader(1, TkvGameForm::DefaultImageShader());
    TBitmap target(640, 480);
    const TRectF dest(0, 0, 640, 480);
    std::uint16_t key = 0;
    QChar space(u' ');
    form->KeyDown(key, space, {}); // serve, so the ball moves
    for (auto _ : state) {
        target.Canvas()->BeginScene();
        form->kvAnimatedPaintBoxAnimationDraw(form, target.Canvas(), dest, 0, 1);
        target.Canvas()->EndScene();
    }
    state.counters["frames"] = form->FrameCount();
    state.counters["budget_ms"] = 16;
    TObject::Free(form);
}
BENCHMARK(BM_GameDefaultFrame640x480)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv, [] {
        if (TSkGLContext::Instance().Ready()) return true;
        std::fprintf(stderr, "no OpenGL: %s\n", qPrintable(TSkGLContext::Instance().Problem()));
        return false;
    });
}
