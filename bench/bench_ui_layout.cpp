// The UI layer's targets: a layout of 1,000 aligned controls realigns after
// a resize (under 5 ms), and a form of 200 controls is made from form text
// (under 20 ms), offscreen.

#include "bench/qt_bench_main.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace kv;

namespace {

// 100 rows docked to the top, each with nine aligned children: 1,000
// aligned controls. A change of the width reaches every one of them. The
// rows hang from a client-aligned layout of a shown form, so every move also
// reaches the scene's graphics items; the form's client width is what
// changes, as when the user drags the window's edge.
void BM_RealignThousandAlignedControlsAfterResize(benchmark::State& state) {
    auto* form = new TForm(nullptr, 0);
    form->AfterConstruction();
    form->SetClientWidth(800);
    form->SetClientHeight(2000);
    form->Show();
    auto* rootLayout = new TLayout(form);
    rootLayout->SetParent(form);
    rootLayout->SetAlign(TAlignLayout::Client);
    TLayout& root = *rootLayout;
    const TAlignLayout inner[] = {TAlignLayout::Left,     TAlignLayout::Left,       TAlignLayout::Right,
                                  TAlignLayout::Right,    TAlignLayout::Client,     TAlignLayout::Center,
                                  TAlignLayout::Contents, TAlignLayout::HorzCenter, TAlignLayout::FitRight};
    root.BeginUpdate();
    for (int row = 0; row < 100; ++row) {
        auto* r = new TLayout(&root);
        r->SetParent(&root);
        r->SetBounds(0, row * 20.0f, 800, 20);
        r->SetAlign(TAlignLayout::Top);
        r->Margins()->SetRect({2, 1, 2, 1});
        for (TAlignLayout align : inner) {
            auto* c = new TRectangle(&root);
            c->SetParent(r);
            c->SetBounds(0, 0, 40, 16);
            c->Margins()->SetRect({1, 1, 1, 1});
            c->SetAlign(align);
        }
    }
    root.EndUpdate();
    float width = 800;
    for (auto _ : state) {
        width = width == 800 ? 801 : 800;
        form->SetClientWidth(int(width));
    }
    if (root.Width() != width) state.SkipWithError("the form's resize did not reach the layout");
    state.counters["controls"] = 1000;
    TObject::Free(form);
}
BENCHMARK(BM_RealignThousandAlignedControlsAfterResize)->Unit(benchmark::kMillisecond);

// Panels holding a label, a rectangle and a nested layout with a circle:
// 40 groups of five controls, with the properties designs carry.
QString TwoHundredControls() {
    QString text =
        QStringLiteral("object Big: TForm\n  Caption = 'Big'\n  ClientHeight = 600\n  ClientWidth = 800\n");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("  object Panel%1: TLayout\n"
                               "    Align = Top\n"
                               "    Margins.Top = 2.000000000000000000\n"
                               "    Size.Height = 30.000000000000000000\n"
                               "    Size.PlatformDefault = False\n"
                               "    object Label%1: TLabel\n"
                               "      Align = Left\n"
                               "      Text = 'Row %1'\n"
                               "      TextSettings.Font.Size = 14.000000000000000000\n"
                               "      StyledSettings = [Family, Style, FontColor]\n"
                               "    end\n"
                               "    object Back%1: TRectangle\n"
                               "      Align = Client\n"
                               "      Fill.Color = xFF3CB187\n"
                               "      Stroke.Kind = None\n"
                               "      XRadius = 4.000000000000000000\n"
                               "      YRadius = 4.000000000000000000\n"
                               "    end\n"
                               "    object Inner%1: TLayout\n"
                               "      Align = Right\n"
                               "      Size.Width = 30.000000000000000000\n"
                               "      Size.PlatformDefault = False\n"
                               "      object Dot%1: TCircle\n"
                               "        Align = Center\n"
                               "        Fill.Color = claGold\n"
                               "        Opacity = 0.800000000000000000\n"
                               "      end\n"
                               "    end\n"
                               "  end\n")
                    .arg(i);
    }
    return text + QStringLiteral("end\n");
}

void BM_FormOfTwoHundredControlsFromFormText(benchmark::State& state) {
    const QString text = TwoHundredControls();
    for (auto _ : state) {
        auto* form = new TForm(nullptr, 0);
        form->AfterConstruction();
        ReadFormText(form, text);
        benchmark::DoNotOptimize(form->ChildrenCount());
        TObject::Free(form);
    }
    state.counters["controls"] = 200;
}
BENCHMARK(BM_FormOfTwoHundredControlsFromFormText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return kv::RunQtBenchmarks(argc, argv);
}
