// The typed arrays, the small service objects and the member listings, as
// scripts of a prepared scripter use them.

#include "engine/script.h"
#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/rtti_access.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/platform_services.h"
#include "app/script_classes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Marks add up over several Run calls of one test, so a test that compares them in parts clears
// the vector in between.
std::vector<TScriptValue> gMarks;
// Keeps the value as the script passed it; the conversion to text happens later, in MarkTexts.
void Mark(TsxVirtualMachine& m, void*) {
    gMarks.push_back(m.GetInputArg(0));
}
QStringList MarkTexts() {
    QStringList texts;
    for (const TScriptValue& v : gMarks) texts << v.AsString();
    return texts;
}

// Prepares the main scripter only. No exception reporter is installed, because the scripts here
// are executed directly and not through the application object.
class ScriptServices_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr});
        gMarks.clear();
    }
    // Frees the environment first, while the message sink is still in place.
    void TearDown() override {
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Replaces the text of the current unit and executes it, so each call is a whole script of its
    // own. Nothing is caught here: an exception that leaves Execute ends the test.
    void Run(const QString& source) {
        NXOScripter* s = AppObject()->MainScripter;
        s->CurrentScript()->SetSourceText(source);
        s->Execute();
    }
    QTemporaryDir FRoot;
};

// Keeps the last value written. It starts as an empty Variant, so IsEmpty tells that nothing has
// been stored yet.
class RecordingClipboard : public TClipboardService {
public:
    Variant GetClipboard() override { return FValue; }
    void SetClipboard(const Variant& value) override { FValue = value; }
    Variant FValue;
};

} // namespace

TEST_F(ScriptServices_, EverySevenArraysStoreTheirElementAndReportABadIndex) {
    // Takes the messages that a bad index brings up and keeps their texts for the check at the end
    // of each row.
    TAnsweringDialogs dialogs;
    // The Single row reads 0.1 back as 0.100000001490116, the nearest 32-bit value shown with more
    // digits. The Word row stores 65535, the largest 16-bit number.
    const struct {
        const char* Class;
        const char* Values;  // three elements
        const char* Stored;  // the second, as read back
        const char* Default; // what a bad index answers
    } rows[] = {
        {"TKvArrayInteger", "10, 20, 30", "20", "0"},
        {"TKvArrayString", "'a', 'b', 'c'", "b", ""},
        {"TKvArrayDouble", "0.5, 0.1, 2", "0.1", "0"},
        {"TKvArrayBoolean", "False, True, False", "True", "False"},
        {"TKvArraySingle", "1, 0.1, 3", "0.100000001490116", "0"},
        {"TKvArrayWord", "1, 65535, 3", "65535", "0"},
        {"TKvArrayExtended", "1, 2.25, 3", "2.25", "0"},
    };
    for (const auto& row : rows) {
        gMarks.clear();
        dialogs.Clear();
        const QStringList v = QString::fromLatin1(row.Values).split(", ");
        // For TKvArrayInteger the marks run: count 0, 0 from the empty array, count 3, item 20.
        // SetItem(5, 10) answers the 10 it was given and GetItem(-1) answers 0. RemoveAt(0) is
        // True and leaves 20 and 30, so RemoveAt(2) is out of range and False. Then count 2, first
        // item 20, True from RemoveAll and count 0.
        Run(QStringLiteral("var a: %1; begin a := %1.Create; Mark(a.Count); Mark(a.GetItem(0)); "
                           "a.Add(%2); a.Add(%3); a.Add(%4); Mark(a.Count); Mark(a.GetItem(1)); "
                           "Mark(a.SetItem(5, %2)); Mark(a.GetItem(-1)); "
                           "Mark(a.RemoveAt(0)); Mark(a.RemoveAt(2)); Mark(a.Count); Mark(a.GetItem(0)); "
                           "Mark(a.RemoveAll); Mark(a.Count); a.Free end.")
                .arg(row.Class, v[0], v[1], v[2]));
        // String elements carry quotes in the script source but not in the value read back.
        const QString first = QString(v[0]).remove('\'');
        EXPECT_EQ(MarkTexts(), QStringList({"0", row.Default, "3", row.Stored, first, row.Default, "True", "False",
                                            "2", row.Stored, "True", "0"}))
            << row.Class;
        // Only the two GetItem calls bring up a message; SetItem and RemoveAt with a bad index
        // stay silent.
        EXPECT_EQ(dialogs.Texts(), QStringList({"Item (0) Not Exists", "Item (-1) Not Exists"})) << row.Class;
    }
}

TEST_F(ScriptServices_, TheServiceObjectsOfEveryPreparedScripter) {
    RecordingClipboard clipboard;
    // The call hands back the service that was in place. It is restored below, since the recorder
    // is a local.
    TClipboardService* previous = TPlatformServices::SetClipboard(&clipboard);
    Run("begin kvUtils.SaveToClipBoard('   '); Mark(kvProLVObjects.kvText2); Mark(kvProLVObjects.kvRecord_GUID) end.");
    EXPECT_TRUE(clipboard.FValue.IsEmpty()) << "a blank text changes nothing";
    Run("begin kvUtils.SaveToClipBoard('  padded  ') end.");
    EXPECT_EQ(clipboard.FValue.AsString(), "  padded  ") << "the blanks go too";
    TPlatformServices::SetClipboard(previous);

    // No routine Listed exists here: the call just keeps the name, which can then be read back.
    Run("var d: TkvDeviceManager; begin d := TkvDeviceManager.Create; d.Vibrate(100); "
        "Mark(d.BatteryStatus); d.GetAddressBookContacts('Main.Listed'); Mark(d.CallOnAfterListProcName); "
        "d.Free end.");
    // The first two marks come from the clipboard script above, as nothing cleared the list in
    // between.
    EXPECT_EQ(MarkTexts(), QStringList({"3", "10", "", "Main.Listed"}));

    // Nothing fills a value a script makes: it is empty.
    gMarks.clear();
    Run("var v: TkvValue; begin v := TkvValue.Create; Mark(v.ToString); Mark(v.AsString); v.Free end.");
    EXPECT_EQ(MarkTexts(), QStringList({"", ""}));

    // Made again at every reset.
    TObject* utils = ScriptEnvironment().Utils;
    ASSERT_NE(utils, nullptr);
    // The pointer in utils belongs to the old environment and is not used after this call.
    ResetScriptEnvironment();
    EXPECT_NE(ScriptEnvironment().Utils, nullptr);
    EXPECT_NE(ScriptEnvironment().ProLVObjects, nullptr);
}

// Needs no scripter: the members are looked up on the button itself, and their names ignore letter
// case.
TEST(RttiAccess, MembersByNameAndTheirListings) {
    TButton button(nullptr);
    EXPECT_TRUE(HasProperty(&button, "WIDTH"));
    EXPECT_TRUE(HasMethod(&button, "setfocus")) << "an ancestor's method";
    EXPECT_FALSE(HasProperty(&button, "Width2"));
    try {
        GetPropertyValue(&button, "Width2");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Property Not Found [Width2]");
    }
    // A button without a parent may answer an empty value or an object value that holds null; both
    // pass.
    EXPECT_EQ(GetPropertyValue(&button, "Parent").Value.IsEmpty() ||
                  ScriptValueToObject(GetPropertyValue(&button, "Parent").Value) == nullptr,
              true);

    // The caller owns the returned list, hence the unique_ptr; the same goes for ListMethods
    // below.
    std::unique_ptr<TStringList> plain(ListProperties(TButton::StaticClass(), false));
    ASSERT_GT(plain->Count(), 0);
    // A plain entry is the member's name, a bar and its declaration.
    EXPECT_TRUE(plain->IndexOf("Width|property Width: Single") >= 0) << plain->Text().toStdString();
    for (int i = 1; i < plain->Count(); ++i)
        EXPECT_LE(plain->Strings(i - 1).compare(plain->Strings(i), Qt::CaseInsensitive), 0) << "sorted";
    EXPECT_FALSE(plain->Text().contains("fmx", Qt::CaseInsensitive)) << "fmx becomes NX";

    std::unique_ptr<TStringList> json(ListMethods(TButton::StaticClass(), true));
    ASSERT_GT(json->Count(), 1);
    EXPECT_TRUE(json->Strings(0).startsWith("{\"R\":\""));
    // The separating comma opens the second entry instead of closing the first, so the lines can
    // be joined as they stand.
    EXPECT_TRUE(json->Strings(1).startsWith(",{\"R\":\""));
    EXPECT_TRUE(json->Text().contains("\"D\":\"procedure SetFocus\"")) << json->Text().toStdString();
}
