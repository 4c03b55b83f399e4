/*
 * Takes a shown form through each size of kScreenSizes and compares what CheckScreen finds with
 * two tables, kPlacedSo and kKnownScreenFaults. The comparison runs both ways: a finding that
 * neither table lists fails the test, and so does a known fault that no longer turns up. The form
 * has to be resized and settled before its picture is taken, because that one picture is both
 * saved and handed to the checks.
 */
#include "tests/app/screens/screen_looks.h"

#include "platform/ui/bitmap.h"
#include "tests/app/screens/known_screen_faults.h"
#include "tests/app/screens/screen_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {
namespace {

QString SizeName(const TScreenSize& size) {
    return QStringLiteral("%1x%2").arg(size.Width).arg(size.Height);
}

// One of the names of a comma-separated list.
bool Among(const char* names, const QString& name) {
    // Names are compared whole and untrimmed, so "a, b" holds "a" and " b" but not "b".
    return QString::fromLatin1(names).split(QLatin1Char(',')).contains(name);
}

bool IsFor(const TScreenFindingLine& line, const QString& screen, const QString& size) {
    // An empty Size makes the line hold at every size; otherwise it must equal the SizeName text,
    // such as "400x700".
    return Among(line.Screen, screen) && (!*line.Size || size == QLatin1String(line.Size));
}

bool Lists(const TScreenFindingLine& line, const QString& screen, const QString& size,
           const TScreenFinding& f) {
    return IsFor(line, screen, size) && f.Check == QLatin1String(line.Check) &&
           Among(line.Control, f.Control);
}

QImage Picture(TCommonCustomForm* form) {
    std::unique_ptr<TBitmap> shot(form->MakeScreenshot());
    return shot->Image();
}

} // namespace

QString ScreenPicturesFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
}

void LookAtScreen(TCommonCustomForm* AForm, const QString& AScreen) {
    // A null form ends only this function, so the calling test goes on after the failure.
    ASSERT_NE(AForm, nullptr) << AScreen.toStdString();
    QDir().mkpath(ScreenPicturesFolder());
    for (const TScreenSize& size : kScreenSizes) {
        const QString sizeName = SizeName(size);
        AForm->SetClientWidth(size.Width);
        AForm->SetClientHeight(size.Height);
        SettleScreen();
        const QImage shot = Picture(AForm);
        shot.save(QStringLiteral("%1/%2-%3.png").arg(ScreenPicturesFolder(), AScreen, sizeName));
        const std::vector<TScreenFinding> findings = CheckScreen(AForm, shot);
        QStringList unlisted, mended;
        for (const TScreenFinding& f : findings) {
            bool listed = false;
            for (const TScreenFindingLine& placed : kPlacedSo)
                listed = listed || Lists(placed, AScreen, sizeName, f);
            for (const TScreenFindingLine& known : kKnownScreenFaults)
                listed = listed || Lists(known, AScreen, sizeName, f);
            if (!listed)
                unlisted << QStringLiteral("{\"%1\", \"%2\", \"%3\", \"%4\"}: %5")
                                .arg(AScreen, sizeName, f.Check, f.Control, f.Detail);
        }
        // Only kKnownScreenFaults is searched for lines that match nothing; a kPlacedSo line
        // without a finding passes silently.
        for (const TScreenFindingLine& known : kKnownScreenFaults) {
            if (!IsFor(known, AScreen, sizeName)) continue;
            bool found = false;
            for (const TScreenFinding& f : findings) found = found || Lists(known, AScreen, sizeName, f);
            if (!found)
                mended << QStringLiteral("%1 %2 %3 (%4): mended, its line in known_screen_faults.h is to go")
                              .arg(QLatin1String(known.Check), QLatin1String(known.Control), sizeName,
                                   QLatin1String(known.Why));
        }
        // Expectations rather than assertions, so a failure at one size still lets the next be
        // looked at.
        EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(mended.isEmpty()) << mended.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace kv::test
