// A host opens the road project's units from the cloud stand-in in the
// designer, adds a form unit and saves it; the unit JSON it gets back keeps
// every text and GUID and loads in the client as a form whose events bind.
#include "cloud/catalogue.h"
#include "cloud/project_params.h"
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
#include "platform/ui/screen.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/designer/designer_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

class RoadUnits_ : public CloudWorldTest {
protected:
    QString Fixture() const override { return QStringLiteral("road"); }
    void SetUp() override {
        CloudWorldTest::SetUp();
        ASSERT_TRUE(AuthService().DoLogin(QStringLiteral("road@kavrena.test"), QStringLiteral("road1234")));
        SetCurrentFirmGuid(QStringLiteral("F2000000-0000-4000-8000-000000000001"));
        SetCurrentProjectGuid(QStringLiteral("B2000000-0000-4000-8000-000000000011"));
    }
    void TearDown() override {
        SetProjectParamTextReader(nullptr);
        AuthService().SetToken(QString());
        CloudWorldTest::TearDown();
    }
    // The project's parameter records as the host hands them over: one
    // array, the texts as stored, Rec_Deleted a number (the query service
    // sends every value as text).
    QString UnitJsonFromCloud() {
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
    TAnsweringDialogs Dialogs;
};

TEST_F(RoadUnits_, TheProjectsUnitsKeepTheirTextsAndGuidsAndANewFormUnitLoadsInTheClient) {
    const QString stored = UnitJsonFromCloud();
    cFFM facade(nullptr);
    int guids = 0;
    facade.DoGetGuid = [&](const QString&, const QString&) {
        return QStringLiteral("A2000000-0000-4000-8000-00000000090%1").arg(++guids);
    };
    QStringList saved;
    facade.OnSave = [&](const rFFM_File& f) { saved << f.Name; };
    facade.IDE(stored);
    QStringList names;
    for (const rFFM_File& f : facade.Files) names << f.Name;
    EXPECT_EQ(names, (QStringList{"MAIN", "OnTimer", "RoadLib", "RoadClass", "RoadForm", "roadlower"}))
        << "no deleted unit, no design record, no other module";

    // What the host gets back is what it stored, record by record.
    std::unique_ptr<TJSONValue> before(TJSONValue::ParseJSONValue(stored));
    std::unique_ptr<TJSONValue> after(TJSONValue::ParseJSONValue(facade.FilesToJson()));
    auto* out = ObjectAs<TJSONArray>(after.get());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Count(), 7) << "six units, one of them a form unit";
    for (int i = 0; i < out->Count(); ++i) {
        auto* record = ObjectAs<TJSONObject>(out->Items(i));
        const QString guid = record->GetValue(QStringLiteral("Param_GUID"))->Value();
        const TJSONObject* original = nullptr;
        for (TJSONValue* v : ObjectAs<TJSONArray>(before.get())->Elements())
            if (ObjectAs<TJSONObject>(v)->GetValue(QStringLiteral("Param_GUID"))->Value() == guid)
                original = ObjectAs<TJSONObject>(v);
        ASSERT_TRUE(original) << guid.toStdString();
        for (const char* member : {"Param_Name", "Module_Name"})
            EXPECT_EQ(record->GetValue(QString::fromLatin1(member))->Value(),
                      original->GetValue(QString::fromLatin1(member))->Value());
        EXPECT_EQ(UnescapeUnitText(record->GetValue(QStringLiteral("Value_Text"))->Value()),
                  UnescapeUnitText(original->GetValue(QStringLiteral("Value_Text"))->Value()))
            << guid.toStdString();
    }

    // A new form unit whose OnCreate sets a mark.
    TForm_FFM_Main* w = facade.DesignForm;
    TThread::ForceQueue(nullptr, [] {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* wizard = ObjectAs<TForm_FFM_Wizard_NewUnit>(Screen()->Forms(i)); wizard && wizard->IsModal()) {
                wizard->RadioButton2->SetIsChecked(true);
                wizard->RadioButton2->Click();
                wizard->Edit1->SetText(QStringLiteral("Main2"));
                wizard->ButOK->Click();
            }
    });
    w->ButtonNew->Click();
    ASSERT_EQ(facade.Files.back().Name, QStringLiteral("Main2"));
    rFFM_File& main2 = facade.Files.back();
    main2.CodCtrl->Lines()->SetText(QStringLiteral("(*{$Form TMain2, Main2.dfm}*)\r\n"
                                                   "procedure FormCreate(Sender);\r\n"
                                                   "begin\r\n"
                                                   "  Kavrena.GlobalVariableInteger := 52;\r\n"
                                                   "end;\r\n"
                                                   "begin\r\n"
                                                   "end."));
    main2.Events->Add(QStringLiteral("Self.OnCreate = FormCreate"));
    w->ButtonSave->Click();
    EXPECT_EQ(saved, QStringList{"Main2"});
    EXPECT_TRUE(Dialogs.Requests().empty()) << Dialogs.Texts().join(u'|').toStdString();
    const arFFM_File back = ReadUnitJson(facade.FilesToJson());

    // The client reads the units from the JSON the host got back.
    SetProjectParamTextReader([&](const QString& module, const QString& name) {
        for (const rFFM_File& f : back) {
            if (f.ModName != module) continue;
            if (f.Name == name) return UnitLinesText(f.Content_Cod);
            if (f.Kind == 2 && f.Name + QStringLiteral(".dfm") == name) return UnitLinesText(f.Content_Des);
        }
        return QString();
    });
    TKvaApp* app = AppObject();
    app->PrepareScripter(app->MainScripter, nullptr, QString());
    app->SetActiveScripter(app->MainScripter);
    app->FGlobalVariableInteger = 0;
    AddProjectUnit(UnitLinesText(back.back().Content_Cod), QStringLiteral("Main2"), QStringLiteral("NXFORMCODE"));
    TsxScript* main = app->MainScripter->AddScript();
    main->SetUnitName(QStringLiteral("RoadMain"));
    main->SetSourceText(QStringLiteral("uses Main2;\r\nvar F;\r\nbegin\r\n  F := TMain2.Create(nil);\r\n  F.Free;\r\nend."));
    try {
        main->Compile();
        main->VirtualMachine()->Execute();
    } catch (const Exception& e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
    EXPECT_EQ(app->FGlobalVariableInteger, 52) << "the form's OnCreate ran its handler";
}

} // namespace
