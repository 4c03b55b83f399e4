// Form units: the form class scripts run on, its loader and factory, and
// form instances that scripts create and whose events run their routines.

#include "base_language_support.h"

#include "engine/script_form_loader.h"
#include "engine/scripter_defaults.h"
#include "languages/fmx/script_form.h"
#include "languages/fmx/scripter_init.h"
#include "languages/fmx/scripter_machine.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

// A form unit with one control whose click, and the form's own show, run
// the unit's routines; the bindings travel in SaveEvents, as the designer
// writes them.
const char* const kFormUnit = "(*{$FORM TMain, Main.dfm}*)\r\n"
                              "var Clicks;\r\n"
                              "procedure Button1Click(Sender);\r\n"
                              "begin\r\n"
                              "  Clicks := Self.Caption + '!';\r\n"
                              "  Self.Caption := Clicks;\r\n"
                              "end;\r\n"
                              "procedure FormShow(Sender);\r\n"
                              "begin\r\n"
                              "  Self.Hint := 'shown';\r\n"
                              "end;\r\n"
                              "begin\r\n"
                              "end.";
// An entry of SaveEvents reads component, dot, event, equals sign, routine. The component name
// self stands for the form. The routines named here must exist in the source of kFormUnit.
const char* const kFormText = "object Main: TMain\r\n"
                              "  Caption = 'Main'\r\n"
                              "  SaveEvents.Strings = (\r\n"
                              "    'Button1.OnClick=Button1Click'\r\n"
                              "    'self.OnShow=FormShow')\r\n"
                              "  object Button1: TLabel\r\n"
                              "    Text = 'Press'\r\n"
                              "    HitTest = True\r\n"
                              "  end\r\n"
                              "end\r\n";

QStringList Lines(const TStrings* list) {
    QStringList lines;
    for (int i = 0; i < list->Count(); ++i) lines << list->Get(i);
    return lines;
}

// A scripter on the user-interface binding, with a form unit compiled.
class ScriptForms : public ::testing::Test {
protected:
    // Application and ScripterInit come before the scripter is made. The form text is attached
    // before the unit is compiled, and the second unit is made current at the end, so that Execute
    // runs the text of FMain and not the form unit.
    void SetUp() override {
        Application();
        ScripterInit();
        FScripter = std::make_unique<TBaseScripter>();
        FFormUnit = FScripter->CurrentScript();
        FFormUnit->SetUnitName(QStringLiteral("Main"));
        FFormUnit->SetDesignFormResource(QString::fromUtf8(kFormText));
        FFormUnit->SetSourceText(QString::fromUtf8(kFormUnit));
        FFormUnit->Compile();
        FMain = FScripter->AddScript();
        FScripter->SetCurrentScript(FMain);
    }
    // Runs the text in the main unit; its result as an object.
    TObject* RunForObject(const char* source) {
        // Each call replaces the text of FMain, so forms from earlier calls have to live on
        // independently of it. The forms are created with nil as owner, and the test that receives
        // one frees it.
        FMain->SetSourceText(QString::fromUtf8(source));
        return ScriptValueToObject(FScripter->Execute());
    }

    std::unique_ptr<TBaseScripter> FScripter;
    TsxScript* FFormUnit = nullptr;
    TsxScript* FMain = nullptr;
};

TEST_F(ScriptForms, AFormInstanceRunsItsOwnCopyOfTheUnitAndItsEventsCallTheRoutines) {
    auto* form = ObjectAs<TScriptForm>(RunForObject("begin Result := TMain.Create(nil) end."));
    ASSERT_NE(form, nullptr);
    TsxScript* unit = form->GetRunScript();
    ASSERT_NE(unit, nullptr);
    // The instance runs a unit of its own that points back to the compiled form unit, which serves
    // as the pattern. This is what keeps the globals of instances apart.
    EXPECT_NE(unit, FFormUnit);
    EXPECT_EQ(unit->OriginalScript(), FFormUnit);
    EXPECT_EQ(unit->ScriptInfo()->Behavior, sbForm);
    EXPECT_EQ(form->Caption(), QStringLiteral("Main"));
    EXPECT_EQ(Lines(form->SaveEvents()), (QStringList{QStringLiteral("Button1.OnClick=Button1Click"),
                                                      QStringLiteral("self.OnShow=FormShow")}));

    auto* button = ObjectAs<TControl>(form->FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(button, nullptr);
    button->Click();
    button->Click();
    // Each click appends one mark to the caption and stores the result: the first turns "Main"
    // into "Main!", the second turns that into "Main!!". A single mark would mean that one click
    // was lost or that the caption was not written back.
    EXPECT_EQ(unit->ScriptInfo()->Globals().FindByName(QStringLiteral("Clicks"))->Value().AsString(),
              QStringLiteral("Main!!"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Main!!"));
    // The form unit's own globals are not the instance's.
    EXPECT_TRUE(FFormUnit->ScriptInfo()->Globals().FindByName(QStringLiteral("Clicks"))->Value().IsNull());
    // "self" in any letter case is the form itself.
    form->Show();
    EXPECT_EQ(form->Hint(), QStringLiteral("shown"));

    // Freeing the form frees its unit.
    const int units = FScripter->ScriptCount();
    TObject::Free(form);
    EXPECT_EQ(FScripter->ScriptCount(), units - 1);
    EXPECT_FALSE(IsLiveObject(unit));
}

TEST_F(ScriptForms, TwoInstancesKeepTheirOwnState) {
    auto* first = ObjectAs<TScriptForm>(RunForObject("begin Result := TMain.Create(nil) end."));
    // This second run replaces the text of FMain and executes it again while the first form
    // exists. The click below shows that the first form's routines still work after that.
    auto* second = ObjectAs<TScriptForm>(RunForObject("begin Result := TMain.Create(nil) end."));
    ASSERT_TRUE(first && second);
    ObjectAs<TControl>(first->FindComponent(QStringLiteral("Button1")))->Click();
    EXPECT_EQ(first->Caption(), QStringLiteral("Main!"));
    EXPECT_EQ(second->Caption(), QStringLiteral("Main"));
    // Neither a click nor a main block has assigned Clicks in the second instance, so it is still
    // Null, although the first instance's variable now holds "Main!".
    EXPECT_TRUE(second->GetRunScript()
                    ->ScriptInfo()
                    ->Globals()
                    .FindByName(QStringLiteral("Clicks"))
                    ->Value()
                    .IsNull());
    TObject::Free(first);
    TObject::Free(second);
}

class TDerivedForm : public TScriptForm {
    KV_OBJECT(TDerivedForm, TScriptForm)
public:
    using TScriptForm::TScriptForm;
};

TEST_F(ScriptForms, ScriptsCreateFormsOfADerivedFormClass) {
    // The scripter copies the class when it is made.
    SetDefaultScriptFormClass(TDerivedForm::StaticClass());
    TBaseScripter scripter;
    // The default is shared by all scripters, so it is put back at once. The scripter made above
    // keeps TDerivedForm, and scripters made by later tests get the usual class again.
    SetDefaultScriptFormClass(TScriptForm::StaticClass());
    TsxScript* formUnit = scripter.CurrentScript();
    formUnit->SetDesignFormResource(QString::fromUtf8(kFormText));
    formUnit->SetSourceText(QString::fromUtf8(kFormUnit));
    formUnit->Compile();
    TsxScript* main = scripter.AddScript();
    scripter.SetCurrentScript(main);
    main->SetSourceText(QStringLiteral("begin Result := TMain.Create(nil) end."));
    TObject* form = ScriptValueToObject(scripter.Execute());
    ASSERT_NE(form, nullptr);
    // The exact class is compared, because a plain TScriptForm would also pass as a script form
    // and hide a class that was not taken over.
    EXPECT_EQ(form->ClassType(), TDerivedForm::StaticClass());
    TObject::Free(form);
}

TEST(ScriptForm, ANewFormStartsHiddenAndItsTextReplacesTheSavedSettings) {
    Application();
    ScripterInit();
    TScriptForm form(nullptr);
    EXPECT_FALSE(form.Visible());
    // The hidden state is recorded as a saved setting from the start. Loading the text below must
    // replace this list: if the entries were appended, there would be three instead of two.
    EXPECT_EQ(Lines(form.SaveProps()), QStringList{QStringLiteral("Visible=False")});
    TScriptFormLoader loader(&form);
    loader.LoadFormResource(QStringLiteral("object F: TF\r\n"
                                           "  SaveProps.Strings = (\r\n"
                                           "    'Caption=From text'\r\n"
                                           "    'Visible=False')\r\n"
                                           "end\r\n"),
                            false);
    EXPECT_EQ(Lines(form.SaveProps()),
              (QStringList{QStringLiteral("Caption=From text"), QStringLiteral("Visible=False")}));
    // The entry was not merely stored in the list but also applied to the form's property.
    EXPECT_EQ(form.Caption(), QStringLiteral("From text"));
}

TEST(ScriptForm, EventPropertiesInTheTextBecomeSavedEventsOnlyWhenEventsAreLoaded) {
    Application();
    ScripterInit();
    const QString text = QStringLiteral("object F: TF\r\n"
                                        "  object Button1: TLabel\r\n"
                                        "    OnClick = Button1Click\r\n"
                                        "  end\r\n"
                                        "end\r\n");
    TScriptForm withEvents(nullptr);
    // With true as the last argument, the event line inside Button1 is turned into an entry of
    // SaveEvents, with the component's name put in front of the event.
    TScriptFormLoader(&withEvents).LoadFormResource(text, true);
    EXPECT_EQ(Lines(withEvents.SaveEvents()), QStringList{QStringLiteral("Button1.OnClick=Button1Click")});
    TScriptForm withoutEvents(nullptr);
    // With false, the same line is not skipped silently: loading the form raises a read error.
    EXPECT_THROW(TScriptFormLoader(&withoutEvents).LoadFormResource(text, false), EReadError);
}

// A form whose placing properties log when they are set.
class TTraceForm : public TScriptForm {
    KV_OBJECT(TTraceForm, TScriptForm)
public:
    using TScriptForm::TScriptForm;
    // The getters answer an empty string and the setters keep nothing but a log entry, so the test
    // sees the order of the calls and not their effect. Hint is logged for comparison, as a
    // setting that does not place the form.
    QString Position() const { return QString(); }
    void SetPosition(const QString& v) { Trace << QStringLiteral("Position=") + v; }
    QString BorderStyle() const { return QString(); }
    void SetBorderStyle(const QString& v) { Trace << QStringLiteral("BorderStyle=") + v; }
    QString Hint() const { return QString(); }
    void SetHint(const QString& v) { Trace << QStringLiteral("Hint=") + v; }
    void Loaded() override {
        // The inherited step runs first, so anything it sets is logged before the word Loaded.
        TScriptForm::Loaded();
        Trace << QStringLiteral("Loaded");
    }
    QStringList Trace;
};
// The three properties are published again for this class, so that the loader, which works by
// property name, reaches the logging setters.
KV_REFLECT(TTraceForm) {
    c.Published("Position", &TTraceForm::Position, &TTraceForm::SetPosition);
    c.Published("BorderStyle", &TTraceForm::BorderStyle, &TTraceForm::SetBorderStyle);
    c.Published("Hint", &TTraceForm::Hint, &TTraceForm::SetHint);
}

TEST(ScriptForm, PlacingSettingsComeLastAfterTheWholeText) {
    Application();
    ScripterInit();
    TTraceForm form(nullptr);
    // Position stands first in the list and is still applied after Loaded, while Hint, the second
    // entry, is applied before it. The name is written in lower case here and found all the same,
    // and an entry for an unknown property is passed over without an error.
    TScriptFormLoader(&form).LoadFormResource(QStringLiteral("object F: TF\r\n"
                                                             "  SaveProps.Strings = (\r\n"
                                                             "    'position=poScreenCenter'\r\n"
                                                             "    'Hint=first'\r\n"
                                                             "    'BorderStyle=None'\r\n"
                                                             "    'Unknown=ignored')\r\n"
                                                             "end\r\n"),
                                              false);
    EXPECT_EQ(form.Trace,
              (QStringList{QStringLiteral("Hint=first"), QStringLiteral("Loaded"),
                           QStringLiteral("Position=poScreenCenter"), QStringLiteral("BorderStyle=None")}));
}

TEST(ScriptForm, SetsAreReadByElementNames) {
    // The elements have the ordinals 0, 1 and 2, and each stands for the bit of its ordinal:
    // biSystemMenu and biMaximize give 1 + 4, which is 0b101. The object is static because the set
    // type below keeps its address.
    static const TEnumTypeInfo elements{
        QStringLiteral("TBorderIcon"),
        {QStringLiteral("biSystemMenu"), QStringLiteral("biMinimize"), QStringLiteral("biMaximize")}};
    static const TSetTypeInfo icons{QStringLiteral("TBorderIcons"), &elements, 1};
    struct Row {
        const char* Text;
        std::uint32_t Bits;
    } rows[] = {
        {"[biSystemMenu,biMaximize]", 0b101},
        {"[biMinimize]", 0b010},
        {"[]", 0}, // too short to hold an element
        {"", 0},
        {"[biMinimize, biMaximize]", 0b110}, // form text writes a blank after the comma
    };
    for (const Row& r : rows)
        EXPECT_EQ(TScriptFormLoader::SetFromText(&icons, QString::fromUtf8(r.Text)), r.Bits) << r.Text;
    // An element the type lacks is refused, not stored as a bit it does not have.
    EXPECT_THROW(TScriptFormLoader::SetFromText(&icons, QStringLiteral("[biMinimize,biHelp]")), EReadError);
    // Element names are matched with their letter case, unlike the property names in SaveProps, so
    // this spelling counts as an unknown element.
    EXPECT_THROW(TScriptFormLoader::SetFromText(&icons, QStringLiteral("[biminimize]")), EReadError);
}

// A form class that says it offers IScriptBasedForm and does not.
class TFakeScriptForm : public TForm {
    KV_OBJECT(TFakeScriptForm, TForm)
public:
    explicit TFakeScriptForm(TComponent* owner) : TForm(owner, 0) {}
};
KV_REFLECT(TFakeScriptForm) {
    // The constructor is published under the name Create with a single owner argument, the form in
    // which the scripts here call it on TMain.
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

// The handlers are tried in order, so a runtime error yields its original message and other
// library errors yield their plain one. A call that raises nothing gives a text of its own, which
// makes the comparison fail visibly.
QString RuntimeMessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EsxScripterRuntime& e) {
        return e.OriginalMessage();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}

TEST_F(ScriptForms, ErrorsOfScriptFormsAndObjects) {
    EXPECT_EQ(RuntimeMessageOf([] { TScriptFormFactory().CreateScriptForm(nullptr, nullptr); }),
              QStringLiteral("Abstract Error"));

    // Setting a class without the interface keeps the one there was.
    EXPECT_EQ(
        RuntimeMessageOf([this] { FScripter->SetScriptFormClass(TForm::StaticClass()); }),
        QStringLiteral("Definition ERROR\r\nInvalid value for property ScriptFormClass. Class TForm does not "
                       "implement interface IScriptBasedForm"));
    EXPECT_EQ(FScripter->ScriptFormClass(), TScriptForm::StaticClass());

    // A machine without unit, one not calling any class, and a class that no
    // unit declares.
    TScripterMachine bare(nullptr);
    TsxVirtualMachine& idle = *FScripter->AddScript()->VirtualMachine();
    TFrameworkScriptFormFactory factory;
    struct Row {
        std::function<void()> Make;
        const char* Message;
    } rows[] = {
        {[&] { factory.CreateScriptForm(nullptr, &bare); }, "Assertion failure"},
        {[&] { TScriptForm::Create(TScriptForm::StaticClass(), nullptr, &bare); },
         "Cannot creat script form: Scripter property of machine is not specified."},
        {[&] { factory.CreateScriptForm(nullptr, &idle); },
         "Cannot create script form: CurrentClass not specified."},
        {[&] { RunForObject("begin Result := TScriptForm.Create(nil) end."); },
         "Cannot create script form: BaseScript not assigned."},
        {[&] { TScriptBaseObject::Create(TScriptBaseObject::StaticClass(), bare); },
         "Cannot creat script-based object: Scripter property of machine is not specified."},
        {[&] { TScriptBaseObject::Create(TScriptBaseObject::StaticClass(), idle); },
         "Cannot create script-based object: CurrentClass not specified."},
        {[&] { RunForObject("begin Result := TScriptBaseObject.Create end."); },
         "Cannot create script-based object: BaseScript not assigned."},
    };
    // Several rows run a script that fails while a form or object is being created. A unit copied
    // for such an instance and not released would raise this count.
    const int units = FScripter->ScriptCount();
    for (const Row& r : rows) EXPECT_EQ(RuntimeMessageOf(r.Make), QString::fromUtf8(r.Message));
    // Nothing half-made stays behind.
    EXPECT_EQ(FScripter->ScriptCount(), units);

    // A form class that does not offer the interface fails the form unit
    // and the factory.
    RegisterScriptBasedFormClass(TFakeScriptForm::StaticClass());
    // This class is registered as script-based, so it passes the check that refused TForm above.
    // That the interface is not really there comes out later, when the form unit is compiled.
    FScripter->SetScriptFormClass(TFakeScriptForm::StaticClass());
    EXPECT_EQ(RuntimeMessageOf([this] { FFormUnit->Compile(); }),
              QStringLiteral("INTERNAL ERROR\r\nIScriptBasedForm not found in ScriptFormClass"));
    // The same call with idle complained above about the current class. Now it ends in the
    // assertion, so the form class is examined before the current class is.
    EXPECT_EQ(RuntimeMessageOf([&] { factory.CreateScriptForm(nullptr, &idle); }),
              QStringLiteral("Assertion failure"));
}

} // namespace
