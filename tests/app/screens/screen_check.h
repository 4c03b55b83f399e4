#pragma once
// What a person checks on a shown screen, asked of the form's controls:
// every button, input and text lies inside what shows it (the window and
// each parent that clips or is drawn) and no control drawn later covers
// it; a text fits its control; every button shows a caption or a glyph
// (some ink inside it, taken from the screen's picture, so that whatever
// draws the glyph counts); every scroll area and tree, wheeled down as a
// user wheels it, shows its last child. A shape over the whole window is
// a curtain: what it hides is not looked at.

#include "platform/ui/form.h"

#include <QImage>
#include <QString>
#include <vector>

namespace kv::test {

struct TScreenFinding {
    QString Check;   // one of the names below
    QString Control; // the control's name, or its class under its nearest named parent
    QString Detail;  // where and how, for the reader
};

inline const QString kOutside = QStringLiteral("outside");
inline const QString kCovered = QStringLiteral("covered");
inline const QString kTextCut = QStringLiteral("text cut");
inline const QString kBlankButton = QStringLiteral("blank button");
inline const QString kUnreachable = QStringLiteral("unreachable");

// Lets what a resize, a click or a wheel set off run.
void SettleScreen();

// The findings on a shown form as it stands; AShot is its picture.
std::vector<TScreenFinding> CheckScreen(TCommonCustomForm* AForm, const QImage& AShot);

} // namespace kv::test
