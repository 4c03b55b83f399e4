// The script environment: resets, the application object's defaults and
// folders, the open-form hooks, guarded references and the designer table.

#include "environment/application_object.h"
#include "environment/designer_class_table.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_environment.h"
#include "environment/selected_info.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/string_list.h"
#include "platform/base/device_info.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Stand-ins for classes of layers above, named as the environment asks
// for them.
class TTestConsole : public TComponent {
    KV_OBJECT(TTestConsole, TComponent)
public:
    using TComponent::TComponent;
};

// Stand-ins for the designer's wrapper classes, named as its rows.
class TKvPanel : public TComponent {
    KV_OBJECT(TKvPanel, TComponent)
public:
    using TComponent::TComponent;
};
// Has no row of its own in the designer table; an answer for it has to come from its ancestor
// TKvPanel.
class TMyPanel : public TKvPanel {
    KV_OBJECT(TMyPanel, TKvPanel)
public:
    using TKvPanel::TKvPanel;
};
class TKvButton : public TComponent {
    KV_OBJECT(TKvButton, TComponent)
public:
    using TComponent::TComponent;
};
class TMyButton : public TKvButton {
    KV_OBJECT(TMyButton, TKvButton)
public:
    using TKvButton::TKvButton;
};
// Derives straight from TComponent, like the plain component that is refused below, so a yes for
// it can rest on nothing but its class name.
class TForm : public TComponent {
    KV_OBJECT(TForm, TComponent)
public:
    using TComponent::TComponent;
};

// Registers a console class before any test resets the environment, and gives each test its own
// projects folder.
class ScriptEnvironment_ : public ::testing::Test {
protected:
    void SetUp() override {
        SetProjectsPath(FRoot.filePath("Projects"));
        // The class is registered under the name TkvConsole, not its own, because that is the name
        // looked up when the console object is made.
        AddScriptClass(TTestConsole::StaticClass(), QStringLiteral("TkvConsole"));
    }
    void TearDown() override {
        FreeScriptEnvironment();
        // A test's factory may capture that test's local variables by reference, so it must not
        // stay installed after the test.
        SetAssetDownloaderFactory(nullptr);
        SetProjectsPath(QString());
    }
    QTemporaryDir FRoot;
};

// One GUID is in braces and upper case, the other bare and lower case; both are used as folder
// names exactly as written.
const QString kFirm = QStringLiteral("{0F3A6C2E-1B2D-4E5F-8A9B-0C1D2E3F4A5B}");
const QString kProject = QStringLiteral("6c1f2a3b-4d5e-4f60-8172-93a4b5c6d7e8");

} // namespace

TEST_F(ScriptEnvironment_, EveryResetMakesFreshObjectsWithTheirDefaults) {
    ResetScriptEnvironment();
    TKvaApp* first = AppObject();
    ASSERT_TRUE(first);
    // A copy, because the accessor returns a reference and the next reset changes what it refers
    // to. Its pointers are stale after that reset and may be compared but not followed.
    const TScriptEnvironment before = kv::ScriptEnvironment();
    first->FGlobalResult = QStringLiteral("left over");
    // Differs from the default of 5 checked below, so a value carried over from the old object
    // would show.
    first->FAppPlatform = 0;
    ResetScriptEnvironment();
    const TScriptEnvironment& after = kv::ScriptEnvironment();
    TKvaApp* app = AppObject();
    // Addresses can be reused; what the old objects held cannot survive.
    EXPECT_TRUE(app->FGlobalResult.isEmpty());
    EXPECT_TRUE(after.EnvironmentScripter && after.Math && after.ConsoleObject);
    // Made from the class registered as the console: the stand-in, or the
    // client's own when another suite of this program registered the
    // client's classes first.
    EXPECT_TRUE(IsLiveObject(after.ConsoleObject) &&
                after.ConsoleObject->ClassType() == ScriptClassByName(QStringLiteral("TkvConsole")));
    // The named colours are made only once a layer above has registered
    // their class; other suites of this program may have done so.
    const TClass colours = ScriptClassByName(QStringLiteral("TkvAlphaColor"));
    // Holds in both cases: the class is registered and the object exists, or neither does.
    EXPECT_EQ(after.AlphaColor != nullptr, colours != nullptr);
    EXPECT_NE(before.ConsoleObject, nullptr);
    EXPECT_EQ(app->FAppPlatform, 5);
    EXPECT_EQ(app->FAppPlatformDeviceModel, DeviceInfo().Model);
    EXPECT_EQ(app->FAppPlatformDeviceVersion, DeviceInfo().OSVersion);
    EXPECT_EQ(app->FAppPlatformDeviceID, DeviceInfo().DeviceID);
    // Keeps the comparison with DeviceInfo above from passing merely because both sides are empty.
    EXPECT_FALSE(app->FAppPlatformDeviceModel.isEmpty());

    // A fresh object's defaults.
    EXPECT_TRUE(app->FShowExceptions);
    EXPECT_FALSE(app->FEventLog);
    EXPECT_EQ(app->FGlobalResultInteger, 0);
    EXPECT_EQ(app->FFormCount, 0);
    EXPECT_EQ(app->FLocationValue, QString("0|0"));
    EXPECT_TRUE(app->LocalScripterLog.isEmpty());
    // The application object adds the closing slash to the path that was set without one.
    EXPECT_EQ(app->FAppBasePath, FRoot.filePath("Projects") + "/");
    EXPECT_FALSE(app->FPlatformIsMobile);
    EXPECT_FALSE(app->HoldScreen());
    ASSERT_TRUE(app->MainScripter);
    // Ownership by the application object ties the scripter's life to it, so a reset frees both
    // together.
    EXPECT_EQ(app->MainScripter->Owner(), app);
    ASSERT_TRUE(app->FOpenFormParams && app->FOpenFormParams->CustomDataSource);
    EXPECT_EQ(app->FOpenFormParams->CustomDataSource->Owner(), app);
    EXPECT_EQ(app->ScripterList->Count(), 0);
    EXPECT_TRUE(GlobalSelectedInfo() && GlobalSelectedInfo()->Rec_Pollquiz_Name.isEmpty());
    // A main scripter exists after a reset, but it does not count as the active one until it is
    // set.
    EXPECT_EQ(app->FActiveScripter, nullptr);
}

TEST_F(ScriptEnvironment_, OpenFormEmptiesTheResultBeforeTheHandlerAndAnswersZero) {
    ResetScriptEnvironment();
    TKvaApp* app = AppObject();
    app->FGlobalResult = QStringLiteral("old");
    // No handler (no business screens yet): emptied, and the error names the screen.
    try {
        app->OpenForm(ftCustomers, fdtGuide, froUpdate, ffoDoFilter);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The error carries the enumerator's name, not its number.
        EXPECT_EQ(e.Message(), QStringLiteral("The screen ftCustomers is not in this client"));
    }
    // The result was emptied before the missing handler raised the error, so a failed open leaves
    // no old result to be mistaken for a new one.
    EXPECT_TRUE(app->FGlobalResult.isEmpty());
    app->FOpenFormParams->OpenFormTemplate = ftPollquizs;
    EXPECT_THROW(app->RunOpenForm(app->FOpenFormParams), Exception);

    // The result starts as "unset", so finding it empty later proves two things: the handler ran,
    // and the old value was already gone by then.
    struct TSeen {
        QString result = QStringLiteral("unset");
        int args[4] = {};
        TOpenFormParams* params = nullptr;
    } seen;
    auto onOpen = [&](TFormTemplate t, TFormDisplayType d, TFormRecordOption r, TFormFilterOption f) {
        seen.result = AppObject()->FGlobalResult;
        seen.args[0] = t, seen.args[1] = d, seen.args[2] = r, seen.args[3] = f;
    };
    // The event is given the lambda's address, so onOpen has to outlive the last OpenForm call
    // that uses it.
    app->SetOpenFormEvent(TOpenFormEvent::Callable(&onOpen));
    app->FGlobalResult = QStringLiteral("old");
    // The handler returns nothing; the 0 comes from OpenForm itself.
    EXPECT_EQ(app->OpenForm(ftCustomers, fdtGuide, froUpdate, ffoDoFilter), 0);
    EXPECT_TRUE(seen.result.isEmpty());
    EXPECT_EQ(seen.args[0], ftCustomers);
    EXPECT_EQ(seen.args[3], ffoDoFilter);
    auto onRun = [&](TOpenFormParams* p) { seen.params = p; };
    app->SetRunOpenFormEvent(TRunFormEvent::Callable(&onRun));
    EXPECT_EQ(app->RunOpenForm(app->FOpenFormParams), 0);
    // The handler gets the very object passed in, not a copy, so changes it makes are seen by the
    // caller.
    EXPECT_EQ(seen.params, app->FOpenFormParams);
}

TEST_F(ScriptEnvironment_, LoadByProjectMakesTheProjectsFolderAndItsDownloader) {
    ResetScriptEnvironment();
    TKvaApp* app = AppObject();
    QString downloaderBase;
    // Any object will do as the downloader here; the test needs just the base folder the factory
    // is called with.
    SetAssetDownloaderFactory([&](TKvaApp*, const QString& base) {
        downloaderBase = base;
        return new TStringList();
    });
    app->Firm_GUID = kFirm;
    app->Project_GUID = kProject;
    // A value other than the default, so that "0|0" afterwards shows that loading a project resets
    // it.
    app->FLocationValue = QStringLiteral("41|29");
    app->LoadByProject();
    // The firm's folder holds the project's, and the path ends in a slash.
    const QString expected = FRoot.filePath("Projects") + "/" + kFirm + "/" + kProject + "/";
    EXPECT_EQ(app->FAppFilesPath, expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(ProjectFilesPath(), expected);
    EXPECT_EQ(downloaderBase, expected);
    EXPECT_TRUE(app->Downloader);
    EXPECT_EQ(app->FLocationValue, QString("0|0"));
    app->LoadByProject(); // the folder exists; a new downloader replaces the old one

    // Only GUIDs name folders.
    for (const char* bad : {"../../etc", "", "F/../x", "{0F3A6C2E-1B2D-4E5F-8A9B-0C1D2E3F4A5B}/.."}) {
        // The firm stays valid, so the project text alone causes the error. The last value begins
        // with a whole GUID followed by "/..", which shows that the entire text must match and not
        // just its start.
        app->Project_GUID = QString::fromLatin1(bad);
        EXPECT_THROW(app->LoadByProject(), EArgumentException) << bad;
    }
    // A refused project leaves the path of the last good one in place.
    EXPECT_EQ(app->FAppFilesPath, expected);
}

TEST_F(ScriptEnvironment_, ReferencesLetGoOfObjectsFreedElsewhere) {
    ResetScriptEnvironment();
    TKvaApp* app = AppObject();
    auto* dialog = new TComponent(nullptr);
    app->SetkvTaskDialog(dialog);
    auto* form = new TComponent(nullptr);
    app->SetScripterActiveForm(form);
    // The application object owns this scripter, lists it and has it as active; deleting it
    // directly must clear all of these.
    auto* scripter = new NXOScripter(app, slPascal);
    app->ScripterList->AddObject(QStringLiteral("Scripter0"), scripter);
    app->SetActiveScripter(scripter);
    // Deleted behind the application object's back. The references must turn null by themselves,
    // or later use would reach freed memory.
    delete dialog; // the script freed it first
    delete form;
    delete scripter;
    EXPECT_EQ(app->kvTaskDialog, nullptr);
    EXPECT_EQ(app->ScripterActiveForm, nullptr);
    EXPECT_EQ(app->FActiveScripter, nullptr);
    EXPECT_EQ(app->ScripterList->Count(), 0);
    // A dialog still there is freed with the application object.
    app->SetkvTaskDialog(new TComponent(nullptr));
    // Counted while the new dialog is alive, so freeing the environment has to bring the number
    // down.
    const std::size_t live = LiveObjectCount();
    FreeScriptEnvironment();
    EXPECT_LT(LiveObjectCount(), live);
}

TEST_F(ScriptEnvironment_, ScriptsCannotChangeWhoTheMemberIsOrWhichProjectIsOpen) {
    // The checks read the class's published members, so no application object is needed.
    const TClass cls = TKvaApp::StaticClass();
    for (const char* name : {"AppUserGUID", "AppUserProfile", "AppFilesPath", "Firm_GUID", "Project_GUID"}) {
        const TPropertyInfo* p = GetProperty(cls, QString::fromLatin1(name));
        ASSERT_TRUE(p) << name;
        EXPECT_TRUE(p->IsReadable()) << name;
        // Scripts may read these but get no setter; native code, such as the project loading test,
        // still assigns the GUIDs directly.
        EXPECT_FALSE(p->IsWritable()) << name;
    }
    for (const char* name :
         {"GlobalResult", "LocationValue", "AppPlatformDeviceID", "HoldScreen", "FormCount"})
        EXPECT_TRUE(GetProperty(cls, QString::fromLatin1(name))->IsWritable()) << name;
    // The log is published as a field and PrepareScripter as a method, so neither is found through
    // the property lookup used above.
    EXPECT_TRUE(GetField(cls, u"LocalScripterLog"));
    EXPECT_FALSE(GetMethods(cls, u"PrepareScripter").empty());
}

TEST_F(ScriptEnvironment_, TheDesignerTableAnswersWhoMayHoldChildren) {
    // Repeated resets must refill the table instead of adding to it: 13 rows after the third, not
    // 39.
    for (int reset = 0; reset < 3; ++reset) {
        ResetScriptEnvironment();
        // Stops the test on a wrong size, which also guards the fixed indexes 10 and 12 used
        // below.
        ASSERT_EQ(DesignerComponentClasses().size(), 13u);
    }
    EXPECT_EQ(DesignerComponentClasses()[0].Class_, QString("TKvRecTangle"));
    EXPECT_TRUE(DesignerComponentClasses()[10].CanParent);
    EXPECT_EQ(DesignerComponentClasses()[12].Class_, QString("TKvImage"));
    TMyPanel panel(nullptr);
    TMyButton button(nullptr);
    TComponent plain(nullptr);
    TForm form(nullptr);
    EXPECT_TRUE(DesignerCanParent(&panel)) << "a descendant of a row that may";
    EXPECT_FALSE(DesignerCanParent(&button)) << "a descendant of a row that may not";
    EXPECT_FALSE(DesignerCanParent(&plain)) << "no row";
    EXPECT_TRUE(DesignerCanParent(&form)) << "a form always may";
}
