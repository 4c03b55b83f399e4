// The designer window in full design: unit tabs and views, the theme, the
// unit commands through the tool bar, the keys and the wizard, the options
// page and the form-text page.
#include "designer/designer_dictionary.h"
#include "designer/designer_pages.h"
#include "designer/designer_window.h"
#include "designer/form_text_page.h"
#include "designer/new_unit_wizard.h"
#include "designer/options_page.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panels.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_set.h"
#include "tests/designer/designer_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// One event on the form and one on its button, so opening this unit gives two event lines.
const QStringList kFormText{"object Form1: TForm1", "  OnCreate = FormCreate", "  object B1: TKvButton",
                            "    OnClick = B1Click", "  end", "end"};

// Finds the form of type T that is being shown modally, or null. Queued steps use it to reach a
// dialog whose pointer the test does not have.
template <class T> T* ModalForm() {
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* f = ObjectAs<T>(Screen()->Forms(i)); f && f->IsModal()) return f;
    return nullptr;
}

// Fixture whose host callbacks write to Log, so tests can check which calls the designer made and
// in what order. The facade is empty until a test calls OpenThreeUnits.
class DesignerWindow_ : public ::testing::Test {
protected:
    void SetUp() override {
        Facade = std::make_unique<cFFM>(nullptr);
        Facade->OnSave = [this](const rFFM_File& f) {
            Log << QStringLiteral("save ") + f.Name;
            // Keeps a copy of the record as it stood at the save, to compare with the live one
            // later.
            Saved.push_back(f);
        };
        Facade->OnDelete = [this](const rFFM_File& f) { Log << QStringLiteral("delete ") + f.Name; };
        // The answer is built from the name, which lets a test tell which GUID ended up in which
        // field.
        Facade->DoGetGuid = [this](const QString& name, const QString& kind) {
            Log << QStringLiteral("guid %1 %2").arg(name, kind);
            return QStringLiteral("G-") + name;
        };
    }
    void TearDown() override { Facade.reset(); }
    // MAIN (open), A (closed), B (a closed form unit).
    void OpenThreeUnits() {
        Facade->IDE(arFFM_File{Unit("MAIN", kMainModule, {"begin end."}),
                               Unit("A", kUnitModule, {"procedure A;"}, {}, false),
                               Unit("B", kUnitModule, {"(*{$Form TB, B.dfm}*)"}, kFormText, false)});
        W = Facade->DesignForm;
    }
    // Sets the flag on the record and has the window rebuild its tabs from the records, which
    // activates the first tab again.
    void OpenUnit(int index) {
        Facade->Files[index].IsOpen = true;
        W->Refresh_Files();
    }
    // Compares the end of the tab text because a changed unit's tab is marked with a star, as in
    // "*B".
    void SelectTab(const QString& name) {
        for (int i = 0; i < W->TabSet1->TabCount(); ++i)
            if (W->TabSet1->TabText(i).endsWith(name)) return W->TabSet1->SetTabIndex(i);
        ADD_FAILURE() << "no tab " << name.toStdString();
    }
    // The names of the units whose code editor shows, then "dfm" for a
    // shown form-text view and "surface" for the design surface.
    QStringList Shown() const {
        // The editors are checked for null first, as a unit that is not open may have none.
        QStringList shown;
        for (const rFFM_File& f : Facade->Files) {
            if (f.CodCtrl && f.CodCtrl->Visible()) shown << f.Name;
            if (f.DfmCtrl && f.DfmCtrl->Visible()) shown << f.Name + QStringLiteral(" dfm");
        }
        if (W->ScrollBox1->Visible()) shown << QStringLiteral("surface");
        return shown;
    }
    void PressCtrl(char key) {
        std::uint16_t k = std::uint16_t(key);
        QChar c;
        W->KeyDown(k, c, TShiftState{ssCtrl});
    }
    // The next wizard takes the kind (0: none) and the name and is confirmed.
    void AnswerWizard(int kind, const QString& name) {
        // The click that opens the wizard does not return until the wizard closes, so the answer
        // is queued beforehand and runs inside the modal loop. It captures by value, since this
        // function has returned by then.
        TThread::ForceQueue(nullptr, [kind, name] {
            auto* wizard = ModalForm<TForm_FFM_Wizard_NewUnit>();
            ASSERT_TRUE(wizard);
            if (kind) {
                // What a click on a radio button does: it checks it, then OnClick.
                TRadioButton* radio = kind == 1 ? wizard->RadioButton1 : wizard->RadioButton2;
                radio->SetIsChecked(true);
                radio->Click();
            }
            wizard->Edit1->SetText(name);
            wizard->ButOK->Click();
            // If the wizard refuses OK it stays open, and cancelling it keeps the test from
            // waiting for ever.
            if (!wizard->IsOK) wizard->ButCancel->Click();
        });
    }

    std::unique_ptr<cFFM> Facade;
    TForm_FFM_Main* W = nullptr;
    TAnsweringDialogs Dialogs;
    QStringList Log;
    std::vector<rFFM_File> Saved;
};

TEST_F(DesignerWindow_, BuildsItsLayoutPagesAndCaptionsFromTheTextTable) {
    OpenThreeUnits();
    EXPECT_EQ(W->ClientWidth(), 1000);
    EXPECT_EQ(W->Constraints()->MinWidth(), 660);
    EXPECT_EQ(W->Constraints()->MinHeight(), 350);
    EXPECT_EQ(W->PaneLeft->Width(), 250);
    EXPECT_EQ(W->PaneRight->Width(), 250);
    EXPECT_EQ(W->Caption(), Dictionary().Res_Com_Form7);
    EXPECT_EQ(W->TabSet2->TabText(2), Dictionary().Res_Com_Tab2_3);
    EXPECT_EQ(W->TabSize, 2);
    // The page's panel is moved into the window's frame, so the page shows docked although it is a
    // form of its own.
    EXPECT_EQ(W->FormObjects->PanelMain->Parent(), W->Frame_Objects);
    EXPECT_EQ(W->FormUnits->PanelMain->Parent(), W->Frame_Units) << "full design has a unit page";
    ASSERT_EQ(W->ListBoxObjects->Count(), 13);
    EXPECT_EQ(W->ListBoxObjects->Items()->Strings(0), QStringLiteral("TKvRecTangle"));
    EXPECT_EQ(W->ListBoxObjects->Items()->Strings(12), QStringLiteral("TKvImage"));
    TListView* units = W->FormUnits->ListView1;
    ASSERT_EQ(units->Items()->Count(), 3);
    EXPECT_EQ(units->Items()->Item(2)->Text(), QStringLiteral("B"));
    EXPECT_EQ(units->Items()->Item(2)->Detail(), QStringLiteral("NXFormCode"));
    // The data under "FFM" is the unit's index in Files, which the page uses to find the unit when
    // its row is clicked.
    EXPECT_EQ(units->Items()->Item(2)->Data(QStringLiteral("FFM")).AsInteger(), 2);
}

TEST_F(DesignerWindow_, OneUnitShowsAtATimeEachInItsLastViewAndTheThemeIsDarkAfterEverySwitch) {
    OpenThreeUnits();
    EXPECT_EQ(W->TabSet1->TabCount(), 1) << "only the main script starts open";
    EXPECT_EQ(Shown(), QStringList{"MAIN"});
    EXPECT_FALSE(W->ButtonDel->Enabled()) << "the main script cannot be deleted";
    EXPECT_TRUE(W->Switch1->IsChecked());
    OpenUnit(2);
    ASSERT_EQ(W->TabSet1->TabCount(), 2);
    EXPECT_EQ(Shown(), QStringList{"MAIN"}) << "the rebuild shows the first tab";
    const rFFM_File& b = Facade->Files[2];
    // Opening a form unit builds its design form and its event lines at once, before its tab is
    // selected.
    ASSERT_TRUE(b.DesCtrl);
    ASSERT_TRUE(b.Events);
    EXPECT_EQ(b.Events->Count(), 2);

    W->Switch1->SetIsChecked(false); // as the options page does
    // The switch was turned off just before, so finding it on again shows that changing the tab
    // sets it.
    SelectTab("B");
    EXPECT_TRUE(W->Switch1->IsChecked());
    EXPECT_TRUE(W->ButtonDel->Enabled());
    EXPECT_EQ(Shown(), QStringList{"B"}) << "a form unit opens in its code view";
    // The facade's current design form follows the active tab.
    EXPECT_EQ(Facade->EditCtrl, b.DesCtrl);
    // View 0 is the code, 1 the design surface and 2 the form text; exactly one of them shows at a
    // time.
    W->TabSet2->SetTabIndex(1);
    EXPECT_EQ(Shown(), QStringList{"surface"});
    W->TabSet2->SetTabIndex(2);
    EXPECT_EQ(Shown(), QStringList{"B dfm"});
    // The form text view is filled with the handler lines in place under their objects.
    EXPECT_TRUE(b.DfmCtrl->Lines()->ToStringList().contains(QStringLiteral("    OnClick = B1Click")));

    W->Switch1->SetIsChecked(false);
    SelectTab("MAIN");
    EXPECT_EQ(Shown(), QStringList{"MAIN"});
    // The main script has no design, so there are no views to choose from.
    EXPECT_FALSE(W->TabSet2->Visible());
    EXPECT_TRUE(W->Switch1->IsChecked());
    SelectTab("B");
    EXPECT_EQ(Shown(), QStringList{"B dfm"}) << "the last view comes back";
    W->TabSet2->SetTabIndex(0);
    EXPECT_EQ(Shown(), QStringList{"B"});

    // Rebuilding keeps the editors, the design form and the events.
    TUxMemo* editor = b.CodCtrl;
    // Opening A puts its tab between the other two. The pointer kept above shows that B's editor
    // is the same object and was not made anew, which would lose unsaved text.
    OpenUnit(1);
    EXPECT_EQ(W->TabSet1->TabCount(), 3);
    EXPECT_EQ(Facade->Files[2].CodCtrl, editor);
    EXPECT_EQ(Facade->Files[2].Events->Count(), 2);
}

TEST_F(DesignerWindow_, CtrlSSavesTheActiveUnitOnceWithItsGeneratedTextWhereverTheFocusIs) {
    OpenThreeUnits();
    OpenUnit(2);
    SelectTab("B");
    rFFM_File& b = Facade->Files[2];
    // Typing in the editor marks the unit as changed, which the star in its tab shows.
    b.CodCtrl->Lines()->Add(QStringLiteral("begin end."));
    EXPECT_EQ(W->TabSet1->TabText(W->TabSet1->TabIndex()), QStringLiteral("*B"));
    // With the focus in the editor both the editor and the window could see the key, yet just one
    // save may follow.
    W->SetFocused(b.CodCtrl);
    PressCtrl('S');
    ASSERT_EQ(Saved.size(), 1u);
    EXPECT_EQ(Saved[0].Content_Cod, (QStringList{"(*{$Form TB, B.dfm}*)", "begin end."}));
    // The form's own event stands right under the header, ahead of the nested object.
    EXPECT_EQ(Saved[0].Content_Des.value(1), QStringLiteral("  OnCreate = FormCreate"));
    EXPECT_TRUE(Saved[0].Content_Des.contains(QStringLiteral("    OnClick = B1Click")));
    // The unit's record takes the same generated text that the host was given.
    EXPECT_EQ(b.Content_Des, Saved[0].Content_Des);
    EXPECT_EQ(W->TabSet1->TabText(W->TabSet1->TabIndex()), QStringLiteral("B"));
    EXPECT_TRUE(Dialogs.Requests().empty());

    // A design that cannot be written changes neither text.
    b.CodCtrl->Lines()->Add(QStringLiteral("// more"));
    const QStringList code = b.Content_Cod, design = b.Content_Des;
    // Without a design form no form text can be made. The save must find this out before it stores
    // the code, or code and design would no longer belong together.
    Facade->EditCtrl = nullptr;
    W->ButtonSave->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{Dictionary().Res_Err_Unknown});
    // The added "// more" stays in the editor and does not reach the record, and the host hears of
    // no second save.
    EXPECT_EQ(b.Content_Cod, code);
    EXPECT_EQ(b.Content_Des, design);
    EXPECT_EQ(Saved.size(), 1u);
}

TEST_F(DesignerWindow_, CopyPasteAndDeleteKeysReachTheSurfaceOnlyWhileItShows) {
    OpenThreeUnits();
    OpenUnit(2);
    SelectTab("B");
    QStringList keys;
    // Stands in for the surface's own key handling and notes the keys that reach it.
    W->OnSurfaceKey = [&](std::uint16_t key, TShiftState) { keys << QString::number(key); };
    const auto press = [&](std::uint16_t key, TShiftState shift) {
        QChar c;
        W->KeyDown(key, c, shift);
    };
    // In the code view these keys belong to the text editor; passing them on would copy or delete
    // controls that are out of sight.
    press('C', TShiftState{ssCtrl});
    press(vkDelete, TShiftState{});
    EXPECT_TRUE(keys.isEmpty()) << "the code view shows";
    W->TabSet2->SetTabIndex(1);
    press('C', TShiftState{ssCtrl});
    press('V', TShiftState{ssCtrl});
    press(vkDelete, TShiftState{});
    // A plain C is no command, so it must be missing from the list below.
    press('C', TShiftState{});
    // The codes are those of C, V and Delete, in the order pressed.
    EXPECT_EQ(keys, (QStringList{"67", "86", "46"}));
}

TEST_F(DesignerWindow_, NewUnitsNeedAFreshPlainNameAndGetTheirGuidsCodeFirst) {
    OpenThreeUnits();
    // In turn: a space inside, an underscore, a name already taken, and spaces around a name that
    // would be fine without them.
    for (const char* bad : {"Form 1", "Birim_2", "MAIN", " Unit3 "}) {
        Dialogs.Clear();
        // Must come before the click, because the click returns only after the wizard has closed.
        AnswerWizard(1, QString::fromUtf8(bad));
        W->ButtonNew->Click();
        EXPECT_EQ(Dialogs.Texts(), QStringList{DictionaryFormat(Dictionary().Res_Err_InvalidName, bad)}) << bad;
    }
    EXPECT_EQ(Facade->Files.size(), 3u);
    EXPECT_TRUE(Log.isEmpty()) << "no GUID is asked for a refused name";

    AnswerWizard(1, QStringLiteral("Unit2"));
    W->ButtonNew->Click();
    AnswerWizard(2, QStringLiteral("Main2"));
    W->ButtonNew->Click();
    // A code unit needs one GUID. A form unit needs two, the one for the code first and then the
    // one for the design under the name with ".dfm".
    EXPECT_EQ(Log, (QStringList{"guid Unit2 NXLibrary", "guid Main2 NXFormCode", "guid Main2.dfm NXFormDesign"}));
    ASSERT_EQ(Facade->Files.size(), 5u);
    const rFFM_File& main2 = Facade->Files[4];
    EXPECT_TRUE(main2.IsOpen);
    EXPECT_EQ(main2.Kind, 2);
    EXPECT_EQ(main2.ValStr, QStringLiteral("NXFormCode"));
    EXPECT_EQ(main2.ModName, kUnitModule);
    EXPECT_EQ(main2.Guid_Cod, QStringLiteral("G-Main2"));
    EXPECT_EQ(main2.Guid_Des, QStringLiteral("G-Main2.dfm"));
    // The first code line ties the unit to its form class and design file, both derived from the
    // name: Main2 gives TMain2 and Main2.dfm.
    EXPECT_EQ(main2.Content_Cod, (QStringList{"(*{$Form TMain2, Main2.dfm}*)", ""}));
    EXPECT_EQ(main2.Content_Des, (QStringList{"object Main2: TMain2", "end"}));
    ASSERT_TRUE(main2.DesCtrl);
    EXPECT_EQ(main2.DesCtrl->ComponentCount(), 0) << "an empty form";
    EXPECT_EQ(W->TabSet1->TabText(W->TabSet1->TabIndex()), QStringLiteral("Main2")) << "the new unit is active";
    EXPECT_EQ(W->TabSet1->TabIndex(), W->TabSet1->TabCount() - 1);
    EXPECT_TRUE(W->Switch1->IsChecked());

    // Without a GUID source the unit is not made.
    Facade->DoGetGuid = nullptr;
    Dialogs.Clear();
    AnswerWizard(1, QStringLiteral("Unit9"));
    W->ButtonNew->Click();
    // The name itself is good, so the missing callback is what stops the unit; the count stays at
    // five and no half-made record is left.
    EXPECT_EQ(Dialogs.Texts(),
              QStringList{DictionaryFormat(Dictionary().Res_Err_SysErrorW, QStringLiteral("DoGetGuid is not assigned"))});
    EXPECT_EQ(Facade->Files.size(), 5u);
}

TEST_F(DesignerWindow_, DeleteAsksSavesThenHandsTheUnitOverAndTheMainScriptStays) {
    OpenThreeUnits();
    OpenUnit(1);
    OpenUnit(2);
    // After the rebuild the first tab, the main script, is active, and for it the button does not
    // even ask.
    W->ButtonDel->Click();
    EXPECT_TRUE(Dialogs.Requests().empty()) << "the main script is not deletable";
    SelectTab("A");
    // Answering No leaves all units in place and calls neither the save nor the delete callback.
    Dialogs.Answer(mrNo);
    W->ButtonDel->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{"Birim silinecek"});
    EXPECT_EQ(Facade->Files.size(), 3u);
    Dialogs.Answer(mrYes);
    W->ButtonDel->Click();
    // The save comes first, so the host holds the latest text of the unit it is then told to
    // delete.
    EXPECT_EQ(Log, (QStringList{"save A", "delete A"}));
    ASSERT_EQ(Facade->Files.size(), 2u);
    EXPECT_EQ(Facade->Files[1].Name, QStringLiteral("B"));
    EXPECT_EQ(W->TabSet1->TabCount(), 2);
    EXPECT_EQ(W->TabSet1->TabIndex(), 0);
    // The remembered tab must go back with the tab index; the old number would point to the
    // deleted unit or to the one that took its place.
    EXPECT_EQ(W->fOpenedTab, 0);
    // Each tab stores its unit's index in Files. B had index 2, and with A gone it must be 1.
    EXPECT_EQ(W->TabSet1->TabData(1), 1) << "later units moved up";
}

TEST_F(DesignerWindow_, RunLeavesRunningToTheHostAndShowsItsFailures) {
    OpenThreeUnits();
    int runs = 0;
    Facade->OnRun = [&] { ++runs; };
    W->ButtonRun->Click();
    EXPECT_EQ(runs, 1);
    // A wFFM carries a message meant for the user, so its text is shown. Any other exception, like
    // the next one, gives the general error without its own text.
    Facade->OnRun = [] { throw wFFM(QStringLiteral("no project")); };
    W->ButtonRun->Click();
    Facade->OnRun = [] { throw EConvertError(QStringLiteral("bad")); };
    W->ButtonRun->Click();
    EXPECT_EQ(Dialogs.Texts(), (QStringList{DictionaryFormat(Dictionary().Res_Err_SysErrorW, QStringLiteral("no project")),
                                            Dictionary().Res_Err_SysError}));
    EXPECT_TRUE(Saved.empty()) << "running does not save";
}

TEST_F(DesignerWindow_, TheWizardNeedsAKindAndANameAndPassesTheNameAsTyped) {
    // Made directly and not shown modally, so the buttons can be pressed one after the other
    // without a queue.
    std::unique_ptr<TForm_FFM_Wizard_NewUnit> wizard(new TForm_FFM_Wizard_NewUnit(nullptr));
    EXPECT_EQ(wizard->Caption(), Dictionary().Res_Com_Form4);
    EXPECT_FALSE(wizard->RadioButton1->IsChecked() || wizard->RadioButton2->IsChecked());
    wizard->Edit1->SetText(QStringLiteral(" Unit3 "));
    wizard->ButOK->Click();
    // The name is filled in, so the missing kind alone holds OK back.
    EXPECT_FALSE(wizard->IsOK) << "no kind";
    wizard->RadioButton2->SetIsChecked(true); // a click checks it, then runs OnClick
    wizard->RadioButton2->Click();
    // FileKind is set by the button's OnClick and uses the numbers of the unit records, where 2 is
    // a form unit.
    EXPECT_EQ(wizard->FileKind, 2);
    wizard->Edit1->SetText(QString());
    wizard->ButOK->Click();
    EXPECT_FALSE(wizard->IsOK) << "no name";
    wizard->Edit1->SetText(QStringLiteral(" Unit3 "));
    wizard->ButOK->Click();
    EXPECT_TRUE(wizard->IsOK);
    // The spaces are kept, so judging the name is left to the code that opened the wizard, which
    // refuses this very name.
    EXPECT_EQ(wizard->UName, QStringLiteral(" Unit3 "));
}

TEST_F(DesignerWindow_, OptionsSetTheTabSizeOfEveryEditorAndShowTheSyntaxOfTheActiveOne) {
    OpenThreeUnits();
    OpenUnit(1);
    // All three units are opened so that each has an editor to receive the new tab size.
    OpenUnit(2);
    // Queued because the click on the options button waits inside the page's modal loop until the
    // page gets a result.
    TThread::ForceQueue(nullptr, [] {
        auto* options = ModalForm<TForm_FFM_Page_Options>();
        ASSERT_TRUE(options);
        // The box counts from 0 and the sizes from 1: index 1 is size 2, and index 3 chosen below
        // is size 4.
        EXPECT_EQ(options->ComboBox1->ItemIndex(), 1) << "tab size 2";
        EXPECT_EQ(options->ComboBox2->ItemIndex(), 0) << "Pascal";
        EXPECT_TRUE(options->Switch1->IsChecked()) << "the window's theme";
        options->Switch1->SetIsChecked(false);
        options->ComboBox1->SetItemIndex(3);
        options->ComboBox2->SetItemIndex(2);
        // A modal result closes the page, and only then does the click return.
        options->SetModalResult(mrOk);
    });
    W->Button1->Click();
    EXPECT_FALSE(W->Switch1->IsChecked()) << "the page's switch sets the window's";
    EXPECT_EQ(W->TabSize, 4);
    for (const rFFM_File& f : Facade->Files) EXPECT_EQ(f.CodCtrl->TabWidth(), 4) << f.Name.toStdString();
    // The syntax goes to the active unit, here MAIN, while the tab size went to every editor.
    EXPECT_EQ(Facade->Files[0].CodCtrl->Language(), mlJavascript);
    Facade->Files[0].CodCtrl->SetLanguage(mlJSON);
    // Both start at values the checks below reject, so the test fails if the queued step does not
    // run.
    int shownSize = -1, shownSyntax = 0;
    TThread::ForceQueue(nullptr, [&] {
        auto* options = ModalForm<TForm_FFM_Page_Options>();
        ASSERT_TRUE(options);
        shownSize = options->ComboBox1->ItemIndex();
        shownSyntax = options->ComboBox2->ItemIndex();
        options->SetModalResult(mrOk);
    });
    W->Button1->Click();
    EXPECT_EQ(shownSize, 3) << "4 is shown again";
    // A language missing from the box shows as no choice at all and is not passed off as one of
    // those listed.
    EXPECT_EQ(shownSyntax, -1) << "JSON is none of the four";
}

TEST_F(DesignerWindow_, ExportAddsTheExtensionOnlyWhenItIsMissing) {
    OpenThreeUnits();
    OpenUnit(2);
    SelectTab("B");
    QTemporaryDir dir;
    TFormDfm* page = W->FormDfm;
    EXPECT_EQ(page->SaveDialog1->Title(), QStringLiteral("Bir çıktı yeri seçin"));
    // "x" must be written as "x.dfm", while "y.dfm" is used as it stands.
    for (const char* chosen : {"x", "y.dfm"}) {
        // The file dialog's answer is set before each click, as the button opens the dialog and
        // then writes the file.
        Dialogs.AnswerFiles(true, {dir.filePath(QString::fromLatin1(chosen))});
        page->Button1->Click();
    }
    for (const char* written : {"x.dfm", "y.dfm"}) {
        QFile file(dir.filePath(QString::fromLatin1(written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << written;
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("    OnClick = B1Click"))) << text.toStdString();
    }
    // Shows that the extension was not added a second time.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("y.dfm.dfm"))));
}

} // namespace
