// A host opens the road project's units from the cloud stand-in in the
// designer, adds a form unit and saves it; the unit JSON it gets back keeps
// every text and GUID and loads in the client as a form whose events bind.
// A form unit designed by mouse there runs in the client as drawn.
#include "app/startup.h"
#include "cloud/catalogue.h"
#include "cloud/project_params.h"
#include "cloud/project_units.h"
#include "designer/designer_pages.h"
#include "designer/designer_palette.h"
#include "designer/designer_window.h"
#include "designer/new_unit_wizard.h"
#include "designer/unit_json.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/json.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/list_box.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_set.h"
#include "platform/ui/screen.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/designer/designer_test_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

class RoadUnits_ : public CloudWorldTest {
protected:
    QString Fixture() const override { return QStringLiteral("road"); }
    // The base sets up the cloud world first; then the login and the current firm and project
    // choose whose parameter records the queries read.
    void SetUp() override {
        CloudWorldTest::SetUp();
        ASSERT_TRUE(AuthService().DoLogin(QStringLiteral("road@kavrena.test"), QStringLiteral("road1234")));
        SetCurrentFirmGuid(QStringLiteral("F2000000-0000-4000-8000-000000000001"));
        SetCurrentProjectGuid(QStringLiteral("B2000000-0000-4000-8000-000000000011"));
    }
    void TearDown() override {
        // One test installs a reader that refers to its own local units, so the reader must not
        // stay in place once that test is over. The token goes too, so the next test starts logged
        // out.
        SetProjectParamTextReader(nullptr);
        AuthService().SetToken(QString());
        CloudWorldTest::TearDown();
    }
    // The project's parameter records as the host hands them over: one
    // array, the texts as stored, Rec_Deleted a number (the query service
    // sends every value as text).
    QString UnitJsonFromCloud() {
        // Rebuilds each record pair by pair and clones the values, so the new array shares nothing
        // with the parsed records. Only Rec_Deleted changes its type: the text "1" becomes the
        // number 1, and a text that is no number becomes 0.
        const TProjectParamRecords records = ParseProjectParamArray(GetProjectParamsJson());
        TJSONArray array;
        for (const TJSONObject* record : records) {
            auto* copy = new TJSONObject();
            for (int i = 0; i < record->Count(); ++i) {
                const QString& key = record->KeyAt(i);
                if (key == QStringLiteral("Rec_Deleted"))
                    copy->AddPair(key, new TJSONNumber(record->ValueAt(i)->Value().toInt()));
                else
                    copy->AddPair(key, record->ValueAt(i)->Clone());
            }
            array.AddElement(copy);
        }
        return array.ToJSON();
    }
    // Runs a main script in the application's main scripter: its error, or none.
    static QString RunMainScript(const QString& source) {
        // The unit stays in the scripter after the run. A form the script leaves open can
        // therefore still be used by the test, as the second test does when it clicks its button.
        TsxScript* main = AppObject()->MainScripter->AddScript();
        main->SetUnitName(QStringLiteral("RoadMain"));
        main->SetSourceText(source);
        try {
            main->Compile();
            main->VirtualMachine()->Execute();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    // A new form unit through the window's New button and its wizard.
    static void AddFormUnit(TForm_FFM_Main* w, const QString& name) {
        // Queued before the click because the wizard is modal: Click does not come back until the
        // wizard closes, so the answer has to run from inside the wizard's own message loop. The
        // name is captured by value, since the queued code runs later.
        TThread::ForceQueue(nullptr, [name] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto* wizard = ObjectAs<TForm_FFM_Wizard_NewUnit>(Screen()->Forms(i)); wizard && wizard->IsModal()) {
                    // Both the state and the click are given, so that the wizard's click handling
                    // runs as well. The name is typed only after that choice.
                    wizard->RadioButton2->SetIsChecked(true);
                    wizard->RadioButton2->Click();
                    wizard->Edit1->SetText(name);
                    wizard->ButOK->Click();
                }
        });
        w->ButtonNew->Click();
    }
    TAnsweringDialogs Dialogs;
};

// Mouse and keys as a form's window takes them from its view.
QWidget* ViewportOf(TCommonCustomForm* form) { return qobject_cast<QAbstractScrollArea*>(form->Window())->viewport(); }

// The event's button is the left one throughout, while buttons tells which are held at that
// moment: left for a press or a drag, none once released. sendEvent works synchronously, so its
// effects can be checked as soon as the call returns.
void SendMouse(TCommonCustomForm* form, QEvent::Type type, const TPointF& at, Qt::MouseButtons buttons) {
    const QPointF p = at.ToQt();
    QMouseEvent e(type, p, ViewportOf(form)->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(ViewportOf(form), &e);
}

// A press and a release at the same point with no move between them, so it cannot count as a drag.
void ClickAt(TCommonCustomForm* form, const TPointF& at) {
    SendMouse(form, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(form, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Searches depth first below the given object, which is not tested itself. The first object of
// that name in a branch ends the search there, and it gives null if it is not a TControl.
TControl* ControlNamed(TFmxObject* under, const QString& name) {
    for (TFmxObject* child : under->ChildList()) {
        if (child->Name() == name) return ObjectAs<TControl>(child);
        if (TControl* found = ControlNamed(child, name)) return found;
    }
    return nullptr;
}

TEST_F(RoadUnits_, TheProjectsUnitsKeepTheirTextsAndGuidsAndANewFormUnitLoadsInTheClient) {
    const QString stored = UnitJsonFromCloud();
    cFFM facade(nullptr);
    int guids = 0;
    facade.DoGetGuid = [&](const QString&, const QString&) {
        // The running number completes the last group: the first GUID ends in 000000000901. Up to
        // nine of them keep the usual length.
        return QStringLiteral("A2000000-0000-4000-8000-00000000090%1").arg(++guids);
    };
    QStringList saved;
    facade.OnSave = [&](const rFFM_File& f) { saved << f.Name; };
    facade.IDE(stored);
    QStringList names;
    for (const rFFM_File& f : facade.Files) names << f.Name;
    // The order counts too: the units come out in the order of this list.
    EXPECT_EQ(names, (QStringList{"MAIN", "OnTimer", "RoadLib", "RoadClass", "RoadForm", "roadlower"}))
        << "no deleted unit, no design record, no other module";

    // What the host gets back is what it stored, record by record.
    std::unique_ptr<TJSONValue> before(TJSONValue::ParseJSONValue(stored));
    std::unique_ptr<TJSONValue> after(TJSONValue::ParseJSONValue(facade.FilesToJson()));
    auto* out = ObjectAs<TJSONArray>(after.get());
    ASSERT_TRUE(out);
    // A form unit is written as two records, its code and its design, and the others as one: 5 + 2
    // = 7.
    EXPECT_EQ(out->Count(), 7) << "six units, one of them a form unit";
    for (int i = 0; i < out->Count(); ++i) {
        auto* record = ObjectAs<TJSONObject>(out->Items(i));
        const QString guid = record->GetValue(QStringLiteral("Param_GUID"))->Value();
        const TJSONObject* original = nullptr;
        // Records are paired by GUID and not by position, so a new order alone does not fail the
        // test. The original points into the parsed tree that before owns.
        for (TJSONValue* v : ObjectAs<TJSONArray>(before.get())->Elements())
            if (ObjectAs<TJSONObject>(v)->GetValue(QStringLiteral("Param_GUID"))->Value() == guid)
                original = ObjectAs<TJSONObject>(v);
        ASSERT_TRUE(original) << guid.toStdString();
        for (const char* member : {"Param_Name", "Module_Name"})
            EXPECT_EQ(record->GetValue(QString::fromLatin1(member))->Value(),
                      original->GetValue(QString::fromLatin1(member))->Value());
        // Both sides are unescaped first, so only the text itself has to agree and not the way its
        // special characters were written.
        EXPECT_EQ(UnescapeUnitText(record->GetValue(QStringLiteral("Value_Text"))->Value()),
                  UnescapeUnitText(original->GetValue(QStringLiteral("Value_Text"))->Value()))
            << guid.toStdString();
    }

    // A new form unit whose OnCreate sets a mark.
    TForm_FFM_Main* w = facade.DesignForm;
    AddFormUnit(w, QStringLiteral("Main2"));
    ASSERT_EQ(facade.Files.back().Name, QStringLiteral("Main2"));
    // Taken after the unit was added, and no other unit is added while the reference is in use.
    rFFM_File& main2 = facade.Files.back();
    // Replaces all the code the wizard made. The directive in the first line ties the unit to the
    // class TMain2 and to the design Main2.dfm, the very name the reader below answers.
    main2.CodCtrl->Lines()->SetText(QStringLiteral("(*{$Form TMain2, Main2.dfm}*)\r\n"
                                                   "procedure FormCreate(Sender);\r\n"
                                                   "begin\r\n"
                                                   "  Kavrena.GlobalVariableInteger := 52;\r\n"
                                                   "end;\r\n"
                                                   "begin\r\n"
                                                   "end."));
    // Goes into the event list, since the design form holds no events. Self stands for the form,
    // and saving writes the line into the design text.
    main2.Events->Add(QStringLiteral("Self.OnCreate = FormCreate"));
    w->ButtonSave->Click();
    // One call for one unit: the units that were opened but not changed are not saved again.
    EXPECT_EQ(saved, QStringList{"Main2"});
    EXPECT_TRUE(Dialogs.Requests().empty()) << Dialogs.Texts().join(u'|').toStdString();
    // Read back from the JSON rather than taken from the facade, so what follows proves that the
    // written records are enough to run the form.
    const arFFM_File back = ReadUnitJson(facade.FilesToJson());

    // The client reads the units from the JSON the host got back.
    SetProjectParamTextReader([&](const QString& module, const QString& name) {
        for (const rFFM_File& f : back) {
            // A unit answers to two names within its module: Main2 gives the code, and Main2.dfm
            // gives the design, for Kind 2 only. Any other name gives an empty text.
            if (f.ModName != module) continue;
            if (f.Name == name) return UnitLinesText(f.Content_Cod);
            if (f.Kind == 2 && f.Name + QStringLiteral(".dfm") == name) return UnitLinesText(f.Content_Des);
        }
        return QString();
    });
    TKvaApp* app = AppObject();
    app->PrepareScripter(app->MainScripter, nullptr, QString());
    app->SetActiveScripter(app->MainScripter);
    // Zeroed so that 52 can only come from this run of the handler.
    app->FGlobalVariableInteger = 0;
    // Relies on the new unit being the last record read. The unit must be known before the main
    // script with its uses line is compiled.
    AddProjectUnit(UnitLinesText(back.back().Content_Cod), QStringLiteral("Main2"), QStringLiteral("NXFORMCODE"));
    // Creating the form is enough to fire OnCreate. The script frees the form itself, so none is
    // left on the screen.
    EXPECT_EQ(RunMainScript(QStringLiteral("uses Main2;\r\nvar F;\r\nbegin\r\n  F := TMain2.Create(nil);\r\n  F.Free;\r\nend.")),
              QString());
    EXPECT_EQ(app->FGlobalVariableInteger, 52) << "the form's OnCreate ran its handler";
}

TEST_F(RoadUnits_, AFormDesignedByMouseIsSavedAsDrawnAndItsButtonRunsItsHandlerInTheClient) {
    cFFM facade(nullptr);
    int guids = 0;
    facade.DoGetGuid = [&](const QString&, const QString&) {
        return QStringLiteral("A2000000-0000-4000-8000-00000000091%1").arg(++guids);
    };
    QStringList savedDesign;
    // Keeps the design text of the last unit saved, with its events in place.
    facade.OnSave = [&](const rFFM_File& f) { savedDesign = f.Content_Des; };
    facade.IDE(UnitJsonFromCloud());
    TForm_FFM_Main* w = facade.DesignForm;
    // Shown because the mouse and key events below go through its real window and viewport.
    w->Show();
    AddFormUnit(w, QStringLiteral("Orders"));
    rFFM_File& orders = facade.Files.back();
    ASSERT_EQ(orders.Name, QStringLiteral("Orders"));
    // Page 1 is the design page. Turning to it shows the scroll box and makes the unit's form the
    // edited control.
    w->TabSet2->SetTabIndex(1);
    ASSERT_TRUE(w->ScrollBox1->Visible());
    ASSERT_EQ(facade.EditCtrl, orders.DesCtrl);

    // On the design image: a panel, a button in it, the button dragged.
    const auto image = [&](float x, float y) { return w->ImageFFM->LocalToAbsolute({x, y}); };
    // Uses the palette index as the list index, so the list must show the palette in its own
    // order. An unknown class leaves the selection as it was.
    const auto choose = [&](const QString& className) {
        const std::vector<rDesignerPaletteRow>& palette = DesignerPalette();
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (palette[i].Class_ == className) w->ListBoxObjects->SetItemIndex(int(i));
    };
    choose(QStringLiteral("TKvPanel"));
    // Puts the panel's corner at (16, 16), the offset for everything placed inside it.
    ClickAt(w, image(16, 16));
    choose(QStringLiteral("TKvButton"));
    ClickAt(w, image(24, 24)); // (8, 8) in the panel
    // Nothing is chosen from the palette before this press, so it takes hold of the button at (24,
    // 24) instead of placing another one. The move to (43, 35) shifts it by (13, 5).
    SendMouse(w, QEvent::MouseButtonPress, image(30, 30), Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, image(43, 35), Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, image(43, 35), Qt::NoButton);
    TControl* button = ControlNamed(facade.EditCtrl, QStringLiteral("KvButton1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Parent(), ControlNamed(facade.EditCtrl, QStringLiteral("KvPanel1")));
    // 24 + 13 = 37 and 24 + 5 = 29 go down to 32 and 24 on a grid of 8; the nearest steps would be
    // 40 and 32. Less the panel's (16, 16), that leaves (16, 8).
    EXPECT_EQ(button->Position()->Point(), TPointF(16, 8)) << "absolute (24, 24) + (13, 5) on the grid: (32, 24)";

    // Its OnClick typed into the events grid, its routine into the code.
    ASSERT_EQ(w->fCatchedCtrl, button);
    TStringGrid* grid = w->FormInspector->StringGrid1;
    // Stops at RowCount when there is no such event, which the assertion after the loop reports.
    int row = 0;
    while (row < grid->RowCount() && grid->Cells(0, row) != QLatin1String("OnClick")) ++row;
    ASSERT_LT(row, grid->RowCount());
    QAbstractItemModel* cells = static_cast<QTableView*>(grid->EmbeddedWidget())->model();
    // Column 0 holds the event's name and column 1 its handler. Writing with EditRole takes the
    // path of a committed cell edit, so the designer hears of it as if it had been typed.
    cells->setData(cells->index(row, 1), QStringLiteral("KvButton1Click"), Qt::EditRole);
    orders.CodCtrl->Lines()->SetText(QStringLiteral("(*{$Form TOrders, Orders.dfm}*)\r\n"
                                                    "procedure KvButton1Click(Sender);\r\n"
                                                    "begin\r\n"
                                                    "  Kavrena.GlobalVariableInteger := 77;\r\n"
                                                    "end;\r\n"
                                                    "begin\r\n"
                                                    "end."));
    // Ctrl+S sent to the window as a real key event, so the save runs through the window's own key
    // handling.
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(w->Window(), &save);
    EXPECT_TRUE(Dialogs.Requests().empty()) << Dialogs.Texts().join(u'|').toStdString();

    const QString text = savedDesign.join(u'\n');
    const qsizetype at = text.indexOf(QStringLiteral("object KvButton1: TKvButton"));
    ASSERT_GE(at, 0) << text.toStdString();
    // Cut from the button's header to the next end, so the panel's own position lines cannot
    // satisfy the checks below.
    const QString buttonText = text.mid(at, text.indexOf(QStringLiteral("end"), at) - at);
    EXPECT_TRUE(buttonText.contains(QStringLiteral("Position.X = 16"))) << buttonText.toStdString();
    EXPECT_TRUE(buttonText.contains(QStringLiteral("Position.Y = 8"))) << buttonText.toStdString();
    // Six spaces: the form's line has none, the panel two, the button four, and its properties
    // six.
    EXPECT_TRUE(buttonText.contains(QStringLiteral("      OnClick = KvButton1Click"))) << buttonText.toStdString();
    // The search below takes a visible form that holds a KvButton1; hiding the designer keeps it
    // out.
    w->Hide();

    // The client opens the project from the records the host keeps, and a
    // click on the button runs its handler.
    TKvaApp* app = AppObject();
    // The records must be in place before the units are loaded from them, and the scripter
    // prepared before it receives those units. The main script comes last, as it uses Orders.
    app->Global_ProjectParamJSON = facade.FilesToJson();
    InstallProjectParamReader();
    app->PrepareScripter(app->MainScripter, nullptr, QString());
    app->SetActiveScripter(app->MainScripter);
    app->FGlobalVariableInteger = 0;
    LoadProjectScriptUnits();
    ASSERT_EQ(RunMainScript(QStringLiteral("uses Orders;\r\nvar F;\r\nbegin\r\n  F := TOrders.Create(nil);\r\n  F.Show;\r\nend.")),
              QString());
    TCommonCustomForm* shown = nullptr;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i)->Visible() && ControlNamed(Screen()->Forms(i), QStringLiteral("KvButton1")))
            shown = Screen()->Forms(i);
    ASSERT_TRUE(shown);
    TControl* running = ControlNamed(shown, QStringLiteral("KvButton1"));
    EXPECT_EQ(running->Position()->Point(), TPointF(16, 8));
    // Still zero after the form was created and shown, so the 77 below can only come from the
    // click.
    EXPECT_EQ(app->FGlobalVariableInteger, 0);
    // The middle of the button, converted to the form's coordinates.
    ClickAt(shown, running->LocalToAbsolute({running->Width() / 2, running->Height() / 2}));
    EXPECT_EQ(app->FGlobalVariableInteger, 77) << "the button's OnClick ran KvButton1Click";
    // The script created the form with a nil owner and left it open, so the test has to free it.
    TObject::Free(shown);
}

} // namespace
