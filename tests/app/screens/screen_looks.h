#pragma once
// Looks at a shown screen as a person would, at each size the client runs
// at: its picture saved beside the test program (screens/NAME-WxH.png),
// and the checks of screen_check.h expected to find nothing but the
// faults that known_screen_faults.h lists for it.

#include "platform/ui/form.h"

#include <QString>

namespace kv::test {

struct TScreenSize {
    int Width;
    int Height;
};
// A desktop window, and a small one as on a phone.
inline constexpr TScreenSize kScreenSizes[] = {{1280, 800}, {400, 700}};

// The folder the pictures go to.
QString ScreenPicturesFolder();

// Resizes the form to each size in turn, saves its picture and checks it;
// the form keeps the last size.
void LookAtScreen(TCommonCustomForm* AForm, const QString& AScreen);

} // namespace kv::test
