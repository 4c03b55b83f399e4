// Styling controls in one call: a script prepared as the client prepares
// it gives "kvComponent" a control of its form and a JSON text, per class
// a table of what the keys do, the readers' edge cases, an error partway
// and the classes that are left as they are.

#include "app/script_classes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/packs/skin_list_view.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/buttons.h"
#include "shell/picture_files.h"
#include "tests/support/cloudsim.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_list_view.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

using namespace kv;

namespace {

// Passes a control's name and a JSON text to a one-line script and then checks the control from
// C++. Named puts a control on the form under the name the script will use, and Setup runs the
// script and turns a raised error into a plain string, so that success compares equal to the empty
// string. The tests go from a label's keys, one table row at a time, through failing values,
// pictures and the other styled classes to the classes that are passed over. The environment has
// to be set up before Setup is called, and the control named before its script runs.
class ComponentSetup : public kv::test::ProForm {
protected:
    // F1 is also the name Setup gives PrepareScripter, and the two have to agree.
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(Root.filePath(QStringLiteral("Projects")));
        ResetScriptEnvironment();
        Form->SetName(QStringLiteral("F1"));
        Form->SetBounds(0, 0, 400, 400);
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    // The script refers to the control by this name as a bare identifier, so it must be a valid
    // Pascal name and unique on the form.
    template <class T> T* Named(const char* name) {
        T* control = Make<T>();
        control->SetName(QLatin1String(name));
        return control;
    }
    // Styles the named control; the error's own text, or "" when none.
    QString Setup(const QString& name, const QString& json) {
        // Preparation is repeated on each call, after the test has made its controls, because the
        // script finds them as components of the form.
        AppObject()->PrepareScripter(&Scripter, Form.get(), QStringLiteral("F1"));
        // The name goes in without quotes, so it is an identifier, or nil, to the script. The JSON
        // becomes a Pascal string literal, in which a single quote has to be doubled. One arg call
        // fills both places, so a percent sign in the JSON is left alone.
        Scripter.CurrentScript()->SetSourceText(
            QStringLiteral("begin kvComponent.SetupComponent(%1, '%2') end.")
                .arg(name, QString(json).replace("'", "''")));
        try {
            Scripter.Execute();
        } catch (const Exception& e) {
            // Takes the message out of the scripter's wrapping: the runtime error heading, an
            // optional library name and the trailing position. The dot also matches line breaks,
            // as the wrapped text may span lines.
            static const QRegularExpression reported(
                QStringLiteral("^RUNTIME ERROR\\s+(?:File library \\w+: )?(.*) when evaluating instruction"),
                QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = reported.match(e.Message());
            // A message without that wrapping is returned whole, so an unexpected error still
            // shows up in the failed comparison.
            return m.hasMatch() ? m.captured(1) : e.Message();
        }
        return QString();
    }
    QTemporaryDir Root;
    NXOScripter Scripter{nullptr, slPascal};
};

// The material stays with its control, so the reference is good for as long as the control lives.
const TSkinMaterial& MaterialOf(TSkinMaterialOwner* c) {
    return *c->SelfOwnMaterial();
}

} // namespace

TEST_F(ComponentSetup, ALabelReadsItsKeysInAnyLetterCase) {
    // Each row pairs a JSON text with the check for it. The check gets a label made for that row
    // alone, so a row sees the label's own defaults and never the effect of an earlier row.
    const struct {
        const char* Json;
        std::function<void(TKvProLabel&)> Check;
    } rows[] = {
        {R"({"Width":100,"BackgroundColor":"#FF0000"})",
         [](TKvProLabel& l) {
             EXPECT_EQ(l.Width(), 100);
             // Giving a background colour also switches the fill on and transparency off, without
             // which the colour would not be seen.
             EXPECT_FALSE(MaterialOf(&l).IsTransparent());
             EXPECT_TRUE(MaterialOf(&l).BackColor()->IsFill);
             // The six digits get a full alpha in front: FF0000 becomes FFFF0000.
             EXPECT_EQ(MaterialOf(&l).BackColor()->FillColor, 0xFFFF0000u);
         }},
        // The text "null" is the transparent colour, still opaque and filled.
        {R"({"backgroundcolor":"NULL"})",
         [](TKvProLabel& l) {
             // The colour value is 0, alpha included, while the material's own transparency flag
             // stays off.
             EXPECT_EQ(MaterialOf(&l).BackColor()->FillColor, 0u);
             EXPECT_FALSE(MaterialOf(&l).IsTransparent());
             EXPECT_TRUE(MaterialOf(&l).BackColor()->IsFill);
         }},
        // Only the first "#" goes, and what follows six digits is ignored.
        {R"({"TextColor":"00ff00#99","BorderColor":"#123456"})",
         [](TKvProLabel& l) {
             // Without its "#" the text is 00ff0099. The first six digits, 00ff00, are used and 99
             // is dropped, which gives FF00FF00.
             EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->FontColor, 0xFF00FF00u);
             EXPECT_EQ(MaterialOf(&l).BackColor()->BorderColor, 0xFF123456u);
         }},
        {R"({"caption":"Hello","TEXTSIZE":20,"PositionX":7,"PositionY":9,"Height":30})",
         [](TKvProLabel& l) {
             EXPECT_EQ(l.Text(), "Hello");
             EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->FontSize, 20);
             EXPECT_EQ(l.Position()->X(), 7);
             EXPECT_EQ(l.Position()->Y(), 9);
             EXPECT_EQ(l.Height(), 30);
         }},
        {R"({"TextBold":"YES"})",
         [](TKvProLabel& l) { EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->FontStyle, TFontStyles{}); }},
        {R"({"TextBold":"yes"})",
         [](TKvProLabel& l) {
             // The value of TextBold is compared with its letter case, unlike the key names: "YES"
             // in the row above leaves the style empty.
             EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->FontStyle, TFontStyles{fsBold});
         }},
        {R"({"TextVerticalAlign":"Bottom","TextHorizontalAlign":"left"})",
         [](TKvProLabel& l) {
             // Alignment words are read in any letter case, and bottom and left map to Trailing
             // and Leading.
             EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->VertAlign, TTextAlign::Trailing);
             EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->HorzAlign, TTextAlign::Leading);
             EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->FontVertAlign, fvaCenter) << "the kit's own stays";
         }},
        {R"({"TextHorizontalAlign":"middle"})",
         [](TKvProLabel& l) { EXPECT_EQ(MaterialOf(&l).DrawCaptionParam()->HorzAlign, TTextAlign::Center); }},
        {R"({"Align":" client "})", [](TKvProLabel& l) { EXPECT_EQ(l.Align(), TAlignLayout::Client); }},
        {R"({"Align":"FitRight"})", [](TKvProLabel& l) { EXPECT_EQ(int(l.Align()), 19); }},
        {R"({"Align":"Sideways"})", [](TKvProLabel& l) { EXPECT_EQ(l.Align(), TAlignLayout::None); }},
        {R"({"MarginTop":1,"MarginBottom":2,"MarginRight":3,"MarginLeft":4,"RoundWidth":5,"BorderWidth":2})",
         [](TKvProLabel& l) {
             // The rectangle is in the order left, top, right, bottom, hence 4, 1, 3, 2 for keys
             // given as top 1, bottom 2, right 3, left 4.
             EXPECT_EQ(l.Margins()->Rect(), TRectF(4, 1, 3, 2));
             // RoundWidth sets the radius and turns rounding on as well; there is no separate key
             // for it in the row.
             EXPECT_TRUE(MaterialOf(&l).BackColor()->IsRound);
             EXPECT_EQ(MaterialOf(&l).BackColor()->RoundWidth, 5);
             EXPECT_EQ(MaterialOf(&l).BackColor()->BorderWidth, 2);
         }},
        {R"({"AutoSize":"vertical"})",
         [](TKvProLabel& l) {
             // Vertical sizing goes with word wrap and horizontal sizing without it. A word that
             // is neither, such as "both" further down, leaves AutoSize off.
             EXPECT_TRUE(l.AutoSize());
             EXPECT_TRUE(MaterialOf(&l).DrawCaptionParam()->IsWordWrap);
         }},
        {R"({"AutoSize":"Horizontal"})",
         [](TKvProLabel& l) {
             EXPECT_TRUE(l.AutoSize());
             EXPECT_FALSE(MaterialOf(&l).DrawCaptionParam()->IsWordWrap);
         }},
        {R"({"AutoSize":"both","PromptText":"not a label key"})",
         [](TKvProLabel& l) { EXPECT_FALSE(l.AutoSize()); }},
        {"", [](TKvProLabel& l) { EXPECT_TRUE(MaterialOf(&l).IsTransparent()) << "nothing applied"; }},
    };
    int n = 0;
    for (const auto& row : rows) {
        // The counter gives the labels the names L1, L2 and so on, since they all stay on the same
        // form until the test ends.
        auto* label = Named<TKvProLabel>(qPrintable(QStringLiteral("L%1").arg(++n)));
        // The JSON text is printed on failure, as the line number is the same for all rows.
        EXPECT_EQ(Setup(label->Name(), QString::fromUtf8(row.Json)), QString()) << row.Json;
        row.Check(*label);
    }
}

// Shows that the keys are applied in the class's own order and not in the order of the text, and
// that nothing is undone when one fails. All rows use the same label, so its state carries over
// from one to the next.
TEST_F(ComponentSetup, ABadValueRaisesAtItsKeyAndKeepsWhatCameBefore) {
    auto* label = Named<TKvProLabel>("L1");
    // A label takes Width, then Height, ..., BackgroundColor, TextSize,
    // ..., MarginTop: the margin is after every failing key.
    const struct {
        const char* Json;
        const char* Error;
    } rows[] = {
        {R"({"MarginTop":9,"BackgroundColor":"#12","Width":50})", "'$' is not a valid integer value"},
        {R"({"MarginTop":9,"BackgroundColor":"#GG0000","Width":60})", "is not a valid integer value"},
        // A JSON null is no text "null": it reads as no digits at all.
        {R"({"MarginTop":9,"BackgroundColor":null,"Width":70})", "is not a valid integer value"},
        {R"({"MarginTop":9,"TextSize":"big","Width":80})", "'big' is not a valid integer value"},
    };
    for (const auto& row : rows) {
        // The first row's "#12" has too few digits, which leaves a bare "$", the Pascal hex
        // prefix, to be converted. That is what its message quotes.
        EXPECT_TRUE(Setup("L1", QString::fromUtf8(row.Json)).contains(QLatin1String(row.Error))) << row.Json;
        // MarginTop stands first in the text but its turn comes after the failing key, so it is
        // still 0.
        EXPECT_EQ(label->Margins()->Top(), 0) << row.Json;
    }
    // The rows set 50, 60, 70 and 80 in turn, and the last one remains.
    EXPECT_EQ(label->Width(), 80) << "each Width before the bad key stayed";
    // Text that does not parse fails before a key is applied, so the width is still 80 afterwards.
    EXPECT_EQ(Setup("L1", "{Width:"), "JSON not defined");
    EXPECT_EQ(label->Width(), 80);
}

TEST_F(ComponentSetup, ButtonsAndImagesFitOrStretchAndLoadTheirPictureIntoTheProjectFolder) {
    kv::test::TCloudSimWorld world(QStringLiteral("pictures"));
    TKvaApp* app = AppObject();
    // The ids come before LoadByProject, which works on the project they name. The picture is
    // later looked for under the app's FAppFilesPath.
    app->Firm_GUID = QStringLiteral("11111111-2222-3333-4444-555555555555");
    app->Project_GUID = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    app->LoadByProject();

    auto* button = Named<TKvProButton>("B1");
    EXPECT_EQ(Setup("B1", R"({"caption":"Go","ImgFit":"YES"})"), QString());
    EXPECT_EQ(button->Text(), "Go");
    // Fitting and stretching are two flags, and the checks read both because setting one has to
    // clear the other.
    EXPECT_TRUE(MaterialOf(button).DrawPictureParam()->IsAutoFit);
    EXPECT_FALSE(MaterialOf(button).DrawPictureParam()->IsStretch);
    // Both: stretching, which comes second.
    EXPECT_EQ(Setup("B1", R"({"ImgStretch":"yes","ImgFit":"yes"})"), QString());
    // The text names ImgStretch first, so the result follows the fixed order of the keys again:
    // the later one wins.
    EXPECT_FALSE(MaterialOf(button).DrawPictureParam()->IsAutoFit);
    EXPECT_TRUE(MaterialOf(button).DrawPictureParam()->IsStretch);

    const QString red = world.Url("/static/red.png");
    EXPECT_EQ(Setup("B1", QStringLiteral(R"({"ImgUrl":"%1","caption":"kept?"})").arg(red)), QString());
    EXPECT_EQ(button->Text(), "") << "the caption is emptied for the picture";
    EXPECT_FALSE(button->NormalPicture()->IsEmpty());
    // The file is stored under the last part of its address, so /static/red.png becomes red.png.
    EXPECT_TRUE(QFileInfo::exists(app->FAppFilesPath + "red.png"));

    auto* image = Named<TKvProImage>("I1");
    EXPECT_EQ(Setup("I1", QStringLiteral(R"({"ImgStretch":"Yes","Width":40,"ImgUrl":"%1"})").arg(red)),
              QString());
    EXPECT_EQ(image->Width(), 40);
    EXPECT_TRUE(MaterialOf(image).DrawPictureParam()->IsStretch);
    EXPECT_FALSE(image->Picture()->IsEmpty());

    // Takes away the pause in the download policy so that the failing request does not hold up the
    // test. The policy is shared by later downloads, which is why a default one is put back at the
    // end.
    PictureDownloadPolicy().PauseMs = 0;
    const QString missing = world.Url("/static/missing.png");
    // The failed download raises through the script, and Setup returns its text.
    EXPECT_TRUE(Setup("I1", QStringLiteral(R"({"ImgUrl":"%1"})").arg(missing)).contains("HTTP error 404"));
    PictureDownloadPolicy() = TDownloadPolicy();
}

TEST_F(ComponentSetup, EditsDateEditsListsAndPanelsReadTheirOwnKeys) {
    auto* edit = Named<TKvProEdit>("E1");
    EXPECT_EQ(Setup("E1", R"({"caption":"typed","PromptText":"Name?","TextColor":"#0000FF"})"), QString());
    EXPECT_EQ(edit->Text(), "typed");
    EXPECT_EQ(edit->TextPrompt(), "Name?");
    // Only the font family is still taken from the style. Colour, size and the rest come from the
    // edit's own settings, or the colour given here would not show.
    EXPECT_EQ(edit->StyledSettings(), TStyledSettings{TStyledSetting::Family});
    EXPECT_EQ(edit->TextSettings()->FontColor(), 0xFF0000FFu);
    // The text colour is kept in two places, the edit's text settings and the skin material, and
    // both must agree.
    EXPECT_EQ(MaterialOf(edit).DrawTextParam()->FontColor, 0xFF0000FFu);

    auto* date = Named<TKvProDateEdit>("D1");
    EXPECT_EQ(Setup("D1", R"({"TextSize":18,"TextBold":"yes","caption":"not a date edit key"})"), QString());
    EXPECT_EQ(MaterialOf(date).DrawTextParam()->FontSize, 18);
    // As with the edit, the size has to reach both the material and the text settings.
    EXPECT_EQ(date->TextSettings()->Font()->Size(), 18);
    EXPECT_EQ(MaterialOf(date).DrawTextParam()->FontStyle, TFontStyles{fsBold});

    auto* list = Named<TKvProListView>("V1");
    // Starts from 5 columns, so that the 2 found below must come from the setup and not from the
    // list's earlier state.
    list->SetColCount(5);
    EXPECT_EQ(Setup("V1", R"({"ListType":"cart","ItemSpace":4,"ItemHeight":40,"ItemWidth":90})"), QString());
    EXPECT_EQ(list->ColCount(), 2) << "two columns unless the text says otherwise";
    // The list type is read in any letter case: cart gives icons, grid a list and fluid a
    // waterfall.
    EXPECT_EQ(list->ViewType(), TListViewType::lvtIcon);
    EXPECT_EQ(list->ItemSpace(), 4);
    EXPECT_EQ(list->ItemHeight(), 40);
    EXPECT_EQ(list->ItemWidth(), 90);
    EXPECT_EQ(Setup("V1", R"({"ListType":"Grid","ItemColumnCount":3})"), QString());
    EXPECT_EQ(list->ViewType(), TListViewType::lvtList);
    // With ItemColumnCount in the text its value replaces the 2 that would otherwise be set.
    EXPECT_EQ(list->ColCount(), 3);
    EXPECT_EQ(Setup("V1", R"({"ListType":"FLUID"})"), QString());
    EXPECT_EQ(list->ViewType(), TListViewType::lvtWaterfall);

    auto* panel = Named<TKvProPanel>("P1");
    EXPECT_EQ(Setup("P1", R"({"Height":44,"Width":55,"TextSize":30,"BorderColor":"#00FF00"})"), QString());
    EXPECT_EQ(panel->Height(), 44);
    EXPECT_EQ(panel->Width(), 55);
    // Compares with "not 30", so the check does not depend on the panel's default size.
    EXPECT_NE(MaterialOf(panel).DrawTextParam()->FontSize, 30) << "a panel reads no text keys";
    EXPECT_EQ(MaterialOf(panel).BackColor()->BorderColor, 0xFF00FF00u);

    auto* designer = Named<TKvProListViewDesignerPanel>("DP1");
    EXPECT_EQ(Setup("DP1", R"({"Width":120,"BackgroundColor":"#ABCDEF"})"), QString());
    EXPECT_EQ(designer->Width(), 120);
    // ABCDEF with full alpha in front, as for a label.
    EXPECT_EQ(MaterialOf(designer).BackColor()->FillColor, 0xFFABCDEFu);
}

// The search edit has a skin material like the styled classes and is still passed over, so having
// a material is not what decides.
TEST_F(ComponentSetup, OtherClassesAreLeftAsTheyAreWithoutAnError) {
    auto* search = Named<TKvProSearchEdit>("S1");
    auto* plain = Named<TKvButton>("K1");
    auto* framework = Named<TButton>("T1");
    // The widths are noted before the scripts run, as the checks are against whatever each class
    // starts with.
    const float searchWidth = search->Width(), plainWidth = plain->Width(),
                frameworkWidth = framework->Width();
    for (const char* name : {"S1", "K1", "T1"}) {
        EXPECT_EQ(Setup(QLatin1String(name), R"({"Width":333,"caption":"x","BackgroundColor":"#FF0000"})"),
                  QString())
            << name;
        // Broken JSON raises no error here although it does for a label, so the class is tested
        // before the text is parsed.
        EXPECT_EQ(Setup(QLatin1String(name), "{not json"), QString()) << name << ": not even read";
    }
    EXPECT_EQ(search->Width(), searchWidth);
    EXPECT_EQ(search->Text(), "");
    EXPECT_TRUE(MaterialOf(search).BackColor()->FillColor != 0xFFFF0000u);
    EXPECT_EQ(plain->Width(), plainWidth);
    EXPECT_EQ(framework->Width(), frameworkWidth);
    // Setup puts the name in unquoted, so the script passes a real nil and not a control called
    // "nil".
    EXPECT_EQ(Setup("nil", R"({"Width":1})"), QString());
}
