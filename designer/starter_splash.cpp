/*
 * Builds the splash window in code: the constructor sets the form up and fills its client area
 * with one centred label.
 */
#include "designer/starter_splash.h"

#include "platform/ui/font.h"
#include "platform/ui/label.h"

namespace kv {

using namespace Qt::StringLiterals;

TForm_FFM_Starter::TForm_FFM_Starter() : TForm(nullptr, 0) {
    SetBorderStyle(TFmxFormBorderStyle::None);
    SetFormStyle(TFormStyle::StayOnTop);
    SetPosition(TFormPosition::ScreenCenter);
    SetClientWidth(320);
    SetClientHeight(180);
    auto* text = new TLabel(this);
    text->SetName(u"LabelInitializing"_s);
    text->SetAlign(TAlignLayout::Client);
    text->TextSettings()->Font()->SetSize(32);
    text->TextSettings()->SetHorzAlign(TTextAlign::Center);
    text->SetText(u"Initializing"_s);
    // Ownership was given at construction; being shown takes a parent as well.
    text->SetParent(this);
}

} // namespace kv
