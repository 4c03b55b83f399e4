// The style form and the drawing form, made by scripts: the style books
// switched and seen in a rendered pixel; the drawing form's design and
// creation, its tool table with the erase tool's saved colours, stamps
// dragged and dropped after the mouse-up, the text stamp's dialog, saving
// through the dialog provider, and photos behind the permission service.

#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/color_box.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/list_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/style_book.h"
#include "platform/ui/track_bar.h"
#include "shell/forms/draw_form.h"
#include "tests/shell/script_form_fixture.h"
#include "tests/support/spin_until.h"
#include "tests/platform/ui/ui_test_support.h"
#include "wrappers/ui/paint_box.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QCoreApplication>
#include <QFile>

using namespace kv;

namespace {

constexpr TAlphaColor kBlack = AlphaColor(0xFF000000u);
constexpr TAlphaColor kWhite = AlphaColor(0xFFFFFFFFu);
constexpr TAlphaColor kRed = AlphaColor(0xFFFF0000u);

// Compares through QColor with a tolerance, because smoothed edges and scaled pictures rarely hit
// a colour exactly.
bool NearColour(TAlphaColor a, TAlphaColor b, int tolerance = 8) {
    return test::Near(QColor::fromRgba(a), QColor::fromRgba(b), tolerance);
}

// Hands out one picture per request.
class TFixedPictures final : public TPictureSource {
public:
    // Installs itself as the program's picture source for as long as it lives and keeps the former
    // one. Objects of this kind must end in reverse order of creation, which local variables do by
    // themselves.
    explicit TFixedPictures(QImage picture) : FPicture(std::move(picture)) { FPrevious = SetPictureSource(this); }
    ~TFixedPictures() override { SetPictureSource(FPrevious); }
    // Answers before it returns, so the photo has been handled by the time the button's handler
    // comes back.
    void TakePicture(const TTaken& taken, const TFailed&) override { taken(FPicture); }

private:
    QImage FPicture;
    TPictureSource* FPrevious;
};

// Refuses the last permission, after asking for the rationale.
class TRefusingPermissions final : public TPermissionsService {
public:
    TRefusingPermissions() { FPrevious = TPlatformServices::SetPermissions(this); }
    ~TRefusingPermissions() override { TPlatformServices::SetPermissions(FPrevious); }
    bool IsPermissionGranted(const QString&) override { return false; }
    // Follows the sequence of a real service: the rationale first, if the caller gave one, and the
    // results only when the caller goes on by calling answer.
    void RequestPermissions(const QStringList& permissions, const TRequestResult& onResult,
                            const TRationale& onRationale) override {
        Asked = permissions;
        // Captures by value, because the rationale may keep the function and call it after this
        // method's parameters are gone.
        const auto answer = [=] {
            std::vector<TPermissionStatus> results(permissions.size(), TPermissionStatus::Granted);
            // Three permissions give granted, granted, denied, so a caller that looks only at the
            // first result would wrongly go on. The check for an empty list is needed since back()
            // on an empty vector is undefined.
            if (!results.empty()) results.back() = TPermissionStatus::Denied;
            onResult(permissions, results);
        };
        if (onRationale)
            onRationale(permissions, answer);
        else
            answer();
    }
    QStringList Asked;

private:
    TPermissionsService* FPrevious;
};

class DrawForm_ : public test::ScriptFormFixture {
protected:
    // The form is made by a script, the way projects make it. It is then given to the main
    // scripter as DrawF, so that later scripts in the same test can reach it. The marks are
    // cleared, which lets every test count its own from 0.
    void SetUp() override {
        ScriptFormFixture::SetUp();
        RunMain("var F;\r\n"
                "begin\r\n"
                "  F := TkvDrawForm.Create(nil);\r\n"
                "  Mark(F);\r\n"
                "end.");
        Form = MarkedObject<TkvDrawForm>(0);
        FMarks.clear();
        if (Form) AppObject()->MainScripter->AddObject(QStringLiteral("DrawF"), Form);
    }
    void TearDown() override {
        // A test may have freed the form itself, hence the check. It goes before the base
        // fixture's own teardown.
        if (IsLiveObject(Form)) TObject::Free(Form);
        ScriptFormFixture::TearDown();
    }
    // Runs a script with F, the form.
    void RunWithForm(const QString& body) {
        RunMain("var F;\r\nbegin\r\n  F := DrawF;\r\n" + body + "\r\nend.");
    }
    // Reads the surface's own picture, not the screen, so it works while the form is hidden.
    TAlphaColor At(int x, int y) const { return Form->PaintBox()->Picture()->Pixel(x, y); }
    // The stamp drop is queued to the user-interface thread.
    static void Settle() { EXPECT_TRUE(test::SpinUntilHandedOverRan()); }
    // Calls the press and release handlers directly, without the window's mouse handling. The
    // release point is counted from the stamp column, so it lies that column's width further left
    // on the surface.
    void Drop(TListBoxItem* item, float upX, float upY) {
        Form->ListBoxItem1MouseDown(item, TMouseButton::mbLeft, {}, 10, 10);
        Form->IconsListBoxMouseUp(Form->IconsListBox, TMouseButton::mbLeft, {}, upX, upY);
        Settle();
    }

    TkvDrawForm* Form = nullptr;
};

TEST_F(DrawForm_, CreationFollowsTheDesignAndStartsHiddenOnABlackPicture) {
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    TkvPaintBox* box = Form->PaintBox();
    ASSERT_NE(box, nullptr) << "the creation handler made the surface";
    EXPECT_EQ(Form->Caption(), "DrawForm");
    EXPECT_EQ(Form->Width(), 355) << "the style form's creation";
    EXPECT_EQ(box->Owner(), Form);
    EXPECT_EQ(box->Align(), TAlignLayout::Client);
    EXPECT_TRUE(NearColour(At(5, 5), kBlack));
    EXPECT_EQ(box->FuncDraw(), fdPen);
    EXPECT_EQ(box->Thickness(), 2);
    EXPECT_EQ(box->ForegroundColor(), kWhite);
    EXPECT_EQ(box->BackgroundColor(), kBlack);
    EXPECT_FALSE(box->Visible());
    EXPECT_FALSE(Form->Toolbar->Visible());
    EXPECT_FALSE(Form->IconsListBox->Visible());
    EXPECT_FALSE(Form->ToolBarTop->Visible());
    EXPECT_FALSE(Form->DragImage->Visible());
    // While a stamp is dragged this image lies right under the pointer; taking part in hit tests,
    // it would catch the mouse meant for the controls below.
    EXPECT_FALSE(Form->DragImage->HitTest());

    QStringList stamps;
    for (int i = 0; i < Form->IconsListBox->Count(); ++i) {
        TListBoxItem* item = Form->IconsListBox->ListItems(i);
        // The tag decides how a stamp is dropped: only Text has 1, and it is the one that asks for
        // its text.
        stamps << item->Text() + u'/' + QString::number(item->Tag());
        EXPECT_FALSE(item->ItemData()->Bitmap()->IsEmpty()) << i;
    }
    EXPECT_EQ(stamps.join(u' '), "Heart/0 Flame/0 Dragon/0 Castle/0 Unicorn/0 Sword/0 Face/0 Diamond/0 Text/1");
    EXPECT_EQ(Form->DrawListBox->ItemIndex(), 1);
    EXPECT_EQ(Form->LineThicknessTB->Min(), 1);
    EXPECT_EQ(Form->LineThicknessTB->Max(), 50);
    EXPECT_EQ(Form->ScreenshotButton->StyleLookup(), "actiontoolbutton");
    EXPECT_EQ(Form->TakePhotoButton->StyleLookup(), "cameratoolbutton");
    EXPECT_FALSE(Form->ImageMenu->Bitmap()->IsEmpty()) << "the selected tool's picture";
    // At the form's width of 355 the slider stays whole inside the bottom bar.
    EXPECT_GT(Form->LineThicknessTB->Width(), 50);
    EXPECT_LE(Form->LineThicknessTB->BoundsRect().Right, Form->Toolbar->Width());

    // Shown together; hidden together, without the top bar's own buttons.
    RunWithForm("F.DrawApp(True); Mark(F.Toolbar.Visible); F.DrawApp(False); Mark(F.Toolbar.Visible);");
    // The second script result also matters for the lines below: DrawApp(False) hides the surface
    // again, but the top bar's two own buttons have to stay visible.
    EXPECT_EQ(MarkTexts(), (QStringList{"True", "False"})) << FReports.join(u'\n').toStdString();
    EXPECT_FALSE(box->Visible());
    EXPECT_TRUE(Form->BtnGoBack->Visible());
    EXPECT_TRUE(Form->BtnFormMenu->Visible());
}

TEST_F(DrawForm_, TheEraseToolSavesBothColoursAndTheNextToolRestoresThem) {
    ASSERT_NE(Form, nullptr);
    RunWithForm("F.ForegroundColorBox.Color := $FFFF0000;\r\n"
                "F.DrawListBox.ItemIndex := 7;\r\n"
                "Mark(IntToHex(F.ForegroundColorBox.Color, 8) + ' ' + IntToHex(F.BackgroundColorBox.Color, 8));\r\n"
                "F.DrawListBox.ItemIndex := 1;\r\n"
                "Mark(IntToHex(F.ForegroundColorBox.Color, 8) + ' ' + IntToHex(F.BackgroundColorBox.Color, 8));");
    // Tool 7 sets the foreground to the background's black, which is what makes it erase. Choosing
    // tool 1 brings back the red from before, and the surface gets it through the colour box.
    EXPECT_EQ(MarkTexts(), (QStringList{"FF000000 FF000000", "FFFF0000 FF000000"}))
        << FReports.join(u'\n').toStdString();
    EXPECT_EQ(Form->PaintBox()->ForegroundColor(), kRed) << "the surface follows the boxes";
    EXPECT_EQ(Form->PaintBox()->FuncDraw(), fdPen);

    // A transparent black foreground is saved as 0, which means nothing saved.
    Form->ForegroundColorBox->SetColor(TAlphaColors::Null);
    Form->DrawListBox->SetItemIndex(7);
    // Erasing is a filled rectangle in the background colour, so NoFill has to be off.
    EXPECT_EQ(Form->PaintBox()->FuncDraw(), fdRectangle);
    EXPECT_FALSE(Form->PaintBox()->NoFill());
    Form->DrawListBox->SetItemIndex(8);
    // The saved value was 0, so leaving the erase tool changes nothing and the eraser's own black
    // remains.
    EXPECT_EQ(Form->ForegroundColorBox->Color(), kBlack) << "not restored";
    EXPECT_EQ(Form->PaintBox()->FuncDraw(), fdFillBgr);
}

TEST_F(DrawForm_, RectangleOutlinesAndFilledRectangleFillsAgain) {
    ASSERT_NE(Form, nullptr);
    TkvPaintBox* box = Form->PaintBox();
    Form->BackgroundColorBox->SetColor(kRed);
    Form->LineThicknessTB->SetValue(3);
    // Drags a square of 60 by 60 from the given left edge, always between 20 and 80 in height.
    // With 20 its left line runs through 20, 50 and its inside holds 50, 50; with 120 the same
    // points lie 100 further right.
    const auto drawAt = [&](float left) {
        box->MouseDown(TMouseButton::mbLeft, {}, left, 20);
        box->MouseMove({}, left + 60, 80);
        box->MouseUp(TMouseButton::mbLeft, {}, left + 60, 80);
    };
    Form->DrawListBox->SetItemIndex(4);
    EXPECT_TRUE(box->NoFill());
    drawAt(20);
    // NoFill stays on the surface between tools, so the filled rectangle has to switch it off
    // again after the outlined one. The first square is drawn before this and must stay unfilled.
    Form->DrawListBox->SetItemIndex(3);
    EXPECT_FALSE(box->NoFill());
    drawAt(120);
    EXPECT_TRUE(NearColour(At(50, 50), kBlack)) << "outlined only";
    EXPECT_TRUE(NearColour(At(20, 50), kWhite));
    EXPECT_TRUE(NearColour(At(150, 50), kRed)) << "filled";
    EXPECT_TRUE(NearColour(At(120, 50), kWhite));
    EXPECT_FALSE(Form->PanelMenu->Visible()) << "choosing a tool closes the menu";
}

TEST_F(DrawForm_, AStampDraggedOntoTheSurfaceLandsWhereReleasedAndDrawsNothingElse) {
    ASSERT_NE(Form, nullptr);
    RunWithForm("F.DrawApp(True);");
    TkvPaintBox* box = Form->PaintBox();
    // The mouse as the window gives it: pressed on the heart, moved over
    // the surface (the pen is the tool), released there.
    const TPointF press = Form->ListBoxItem1->LocalToAbsolute({20, 20});
    const TPointF over = box->LocalToAbsolute({100, 120});
    const TPointF release = box->LocalToAbsolute({150, 200});
    Form->MouseDown(TMouseButton::mbLeft, {}, press.X, press.Y);
    EXPECT_TRUE(Form->DragImage->Visible());
    EXPECT_EQ(Form->DragImage->Bitmap()->Width(), 50);
    // The left button is held and the pen is the current tool, so this move would draw a line if
    // the surface took it for its own.
    Form->MouseMove(TShiftState{ssLeft}, over.X, over.Y);
    EXPECT_EQ(Form->DragImage->BoundsRect().CenterPoint(), over) << "the stamp follows the pointer";
    Form->MouseMove(TShiftState{ssLeft}, release.X, release.Y);
    Form->MouseUp(TMouseButton::mbLeft, {}, release.X, release.Y);
    EXPECT_TRUE(Form->DragImage->Visible()) << "the drop waits for the mouse-up to finish";
    Settle();
    EXPECT_FALSE(Form->DragImage->Visible());
    const QColor heart = QColor::fromRgba(At(150, 200));
    EXPECT_GT(heart.red(), 150) << "the heart, centred on the release";
    EXPECT_LT(heart.green(), 100);
    // The stamp is 50 wide and centred on 150, 200, so a point 40 above the centre is outside it.
    // The last point checked, 125, 160, is halfway along the drag, where a pen line would have
    // run.
    EXPECT_TRUE(NearColour(At(150, 160), kBlack));
    EXPECT_TRUE(NearColour(At(100, 120), kBlack)) << "the pen drew nothing on the way";
    EXPECT_TRUE(NearColour(At(125, 160), kBlack));
}

TEST_F(DrawForm_, TheTextStampAsksForItsTextAndACancelStampsNothing) {
    ASSERT_NE(Form, nullptr);
    TAnsweringDialogs dialogs;
    // A copy of the whole picture; after the cancelled dialog it is compared pixel by pixel.
    const QImage before = Form->PaintBox()->Picture()->Image();
    dialogs.AnswerInput(false);
    Drop(Form->ListBoxItem9, 300, 200);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Caption, "Enter your text");
    EXPECT_EQ(dialogs.Requests()[0].Prompts, QStringList{"Text:"});
    EXPECT_EQ(dialogs.Requests()[0].Values.value(0), QString());
    EXPECT_FALSE(Form->DragImage->Visible());
    // The tag goes back to 0 after a cancel, so the next drag doesn't start out as a text stamp.
    EXPECT_EQ(Form->DragImage->Tag(), 0);
    EXPECT_TRUE(Form->PaintBox()->Picture()->Image() == before);

    dialogs.AnswerInput(true, {"HELLO"});
    Drop(Form->ListBoxItem9, 300, 200);
    int lit = 0; // white text around (251 - 25, 200 - 20)
    for (int y = 160; y < 200; ++y)
        for (int x = 180; x < 280; ++x) lit += NearColour(At(x, y), kWhite, 60);
    // The release at 300 in the column becomes 251 on the surface, after its 49. The loop looks at
    // 4000 pixels near the text's place and asks for more than 30 light ones; the tolerance of 60
    // also counts smoothed letter edges.
    EXPECT_GT(lit, 30);
    EXPECT_FALSE(Form->DragImage->Visible());
}

TEST_F(DrawForm_, SavingWritesThePictureToTheChosenFile) {
    ASSERT_NE(Form, nullptr);
    TAnsweringDialogs dialogs;
    const QString path = FRoot.filePath("drawing.png");
    // The first round is cancelled and must leave no file. It still counts as a request, so the
    // answered dialog is found at index 1.
    dialogs.AnswerFiles(false);
    Form->ScreenshotButtonClick(Form->ScreenshotButton);
    EXPECT_FALSE(QFile::exists(path));
    dialogs.AnswerFiles(true, {path});
    RunWithForm("F.ScreenshotButtonClick(F.ScreenshotButton);");
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].DefaultExt, "png");
    EXPECT_EQ(dialogs.Requests()[1].FileName, "image.png");
    EXPECT_EQ(dialogs.Requests()[1].Filter, "PNG|*.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << FReports.join(u'\n').toStdString();
    // Checks the first bytes every PNG file starts with, so a file in another format under this
    // name would fail.
    EXPECT_TRUE(file.readAll().startsWith("\x89PNG"));
}

TEST_F(DrawForm_, APhotoWiderThanTheSurfaceIsScaledToItsWidthAndBecomesAStamp) {
    ASSERT_NE(Form, nullptr);
    Form->DrawApp(true);
    Form->SetClientWidth(564); // 49 for the column, 10 + 5 for the margins
    // An ASSERT, since the sizes below hold only for a surface exactly 500 wide: 564 - 49 - 15.
    ASSERT_EQ(Form->PaintBox()->Width(), 500);
    QImage photo(2000, 1003, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::red);
    TFixedPictures camera(photo);
    RunWithForm("F.TakePhotoButtonClick(F.TakePhotoButton);");
    ASSERT_EQ(Form->IconsListBox->Count(), 10) << FReports.join(u'\n').toStdString();
    const TBitmap* stamp = Form->IconsListBox->ListItems(9)->ItemData()->Bitmap();
    EXPECT_EQ(stamp->Width(), 500);
    // The scale is 500 / 2000 = 0.25, and 1003 * 0.25 = 250.75 is rounded up to 251; cutting off
    // would give 250.
    EXPECT_EQ(stamp->Height(), 251);
    EXPECT_EQ(Form->IconsListBox->ListItems(9)->Tag(), 0);
    // The last pixel of a picture of 500 by 251, so it is red only when the photo starts at 0, 0
    // and keeps its full scaled size. Row 252 lies below it and stays black.
    EXPECT_TRUE(NearColour(At(499, 250), kRed)) << "drawn at the top-left corner";
    EXPECT_TRUE(NearColour(At(200, 252), kBlack));
}

TEST_F(DrawForm_, RefusedPermissionsGiveTheMessageAndTakeNoPhoto) {
    ASSERT_NE(Form, nullptr);
    TAnsweringDialogs dialogs;
    TRefusingPermissions permissions;
    // A working camera is in place on purpose: had the refusal been ignored, its picture would
    // become a tenth stamp.
    TFixedPictures camera(QImage(10, 10, QImage::Format_ARGB32_Premultiplied));
    Form->TakePhotoButtonClick(Form->TakePhotoButton);
    EXPECT_EQ(permissions.Asked, (QStringList{"", "", ""}));
    const QStringList texts = dialogs.Texts();
    // The rationale comes first and the refusal second, since the service answers only after the
    // rationale has been shown. Of the first text only the beginning is compared.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith("The app needs to access the camera to take a photo\r\n\r\n")) << texts[0].toStdString();
    EXPECT_EQ(texts[1], "Cannot take picture because the required permissions are not granted");
    EXPECT_EQ(Form->IconsListBox->Count(), 9);
}

TEST_F(DrawForm_, StampsComeFromFilesAndTheColumnClears) {
    ASSERT_NE(Form, nullptr);
    TBitmap picture(20, 20);
    picture.Clear(kRed);
    // Saved under the project's files folder, because the script gives only the file name and the
    // stamp column looks for it there.
    picture.SaveToFile(AppObject()->FAppFilesPath + "star.png");
    RunWithForm("F.IconsListClear; F.IconsListAddNewItem('star.png'); Mark(F.IconsListBox.Count);");
    EXPECT_EQ(MarkTexts(), QStringList{"1"}) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(Form->IconsListBox->ListItems(0)->ItemData()->Bitmap()->Width(), 20);
    // A mouse-move over the form itself ends the surface's gesture.
    TkvPaintBox* box = Form->PaintBox();
    box->SetFuncDraw(fdLine);
    box->MouseDown(TMouseButton::mbLeft, {}, 10, 10);
    box->MouseMove({}, 100, 100);
    // No mouse-up reaches the surface: the line begun above is still open when the pointer arrives
    // on the form, and this call alone has to end it.
    Form->OnMouseMove(Form, {}, 3, 3);
    EXPECT_FALSE(box->Drawing());
}

class StyleForm_ : public test::ScriptFormFixture {};

TEST_F(StyleForm_, TheDarkAndTheLightBookPaintTheFormAndKvSetStyleSwitches) {
    RunMain("var F;\r\n"
            "begin\r\n"
            "  F := TkvStyleForm.Create(nil);\r\n"
            "  Mark(F);\r\n"
            "  F.kvSetStyle(F.LightSB);\r\n"
            "end.");
    auto* form = MarkedObject<TkvStyleForm>(0);
    ASSERT_NE(form, nullptr) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(form->StyleBook(), form->LightSB);
    EXPECT_EQ(form->Width(), 355);
    EXPECT_EQ(form->Caption(), "StyleForm");
    ASSERT_NE(form->DarkSB->StyleSet("Android"), nullptr) << "a set per platform";
    // The same point is read under both books, so only the style can make the difference.
    // Lightness runs from 0 to 255, and the limits 200 and 60 leave a wide gap between light and
    // dark.
    const QColor light = test::Render(form).pixelColor(200, 300);
    form->kvSetStyle(form->DarkSB);
    const QColor dark = test::Render(form).pixelColor(200, 300);
    EXPECT_EQ(form->StyleBook(), form->DarkSB);
    EXPECT_GT(light.lightness(), 200);
    EXPECT_LT(dark.lightness(), 60);
    // This fixture keeps no list of forms and the form has no owner, so the test frees it itself.
    TObject::Free(form);
}

} // namespace
