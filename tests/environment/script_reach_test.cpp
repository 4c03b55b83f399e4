// What a project script reaches in the scripter the client prepares when a
// project opens: every class it registers is made (or is one scripts do not
// make, for the reason given), its inherited members are written and read
// back by kind, untyped and through a variable of the class, and what was
// made is freed; then the members and values scripts met on their way.

#include "app/script_classes.h"
#include "cloud/project_environment.h"
#include "engine/class_registry.h"
#include "engine/script.h"
#include "engine/virtual_machine.h"
#include "environment/application_object.h"
#include "environment/prepare_scripter.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/fmx/script_form.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/live_objects.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "tests/support/test_paths.h"
#include "wrappers/services/service_settings.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class ScriptReach_ : public ::testing::Test {
protected:
    void SetUp() override {
        // The Python classes load the runtime the build puts beside the
        // client program, where the client looks for it.
        qputenv("KV_PYTHON_PLUGIN_DIR", test::BuildPath("KV_PYTHON_PLUGIN_DIR").toLocal8Bit());
        // The client's start-up: its classes, then the script environment;
        // then the scripter of a project being opened.
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        SetScriptExceptionReporter([](const Exception*, TObject*, const QString&) {});
        ResetScriptEnvironment();
        FScripter = NewProjectMainScripter(slPascal);
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // The result as text, or the error's message.
    QString Run(const QString& source) {
        try {
            FScripter->CurrentScript()->SetSourceText(source);
            return FScripter->Execute().AsString();
        } catch (const EsxScripterRuntime& e) {
            return QStringLiteral("error: ") + e.OriginalMessage();
        } catch (const Exception& e) {
            return QStringLiteral("error: ") + e.Message();
        }
    }
    // Runs the script twice: the first run may leave what a class makes
    // once per process (a shared style, a picture cache), the second must
    // leave nothing. The first run's result, and the objects the second left.
    struct TOutcome {
        QString Result;
        qint64 Left;
    };
    TOutcome RunTwice(const QString& source) {
        TOutcome outcome{Run(source), 0};
        const std::size_t before = LiveObjectCount();
        Run(source);
        outcome.Left = qint64(LiveObjectCount()) - qint64(before);
        return outcome;
    }

    QTemporaryDir FRoot;
    NXOScripter* FScripter = nullptr;
};

enum class TKind { Object, Component, Control, Form };

TKind KindOf(TClass cls) {
    if (cls->InheritsFrom(TCommonCustomForm::StaticClass())) return TKind::Form;
    if (cls->InheritsFrom(TControl::StaticClass())) return TKind::Control;
    if (cls->InheritsFrom(TComponent::StaticClass())) return TKind::Component;
    return TKind::Object;
}

// The members every class of a kind inherits, written where they can be and
// read back: the statements, the expression read, and what it must give.
struct TMemberProbe {
    QString Statements;
    QString Read;
    QString Expected;
};

TMemberProbe ProbeOf(TKind kind, const QString& className) {
    TMemberProbe p{QString(), QStringLiteral("o.ClassName"), className};
    if (kind == TKind::Object) return p;
    p.Statements = QStringLiteral("o.Name := 'Reached'; o.Tag := 7;");
    p.Read += QStringLiteral(" + '|' + o.Name + '|' + IntToStr(o.Tag) + '|' + IntToStr(Ord(o.Owner = nil)) + "
                             "IntToStr(Ord(o.ComponentCount >= 0))");
    p.Expected += QStringLiteral("|Reached|7|-1-1");
    if (kind == TKind::Component) return p;
    p.Statements += QStringLiteral(" o.Visible := False;");
    p.Read += QStringLiteral(" + '|' + IntToStr(Ord(o.Visible)) + IntToStr(Ord(o.Parent = nil))");
    p.Expected += QStringLiteral("|0-1");
    if (kind == TKind::Control) return p;
    p.Statements += QStringLiteral(" o.Caption := 'Title'; o.ClientWidth := 321;");
    p.Read += QStringLiteral(" + '|' + o.Caption + IntToStr(o.ClientWidth)");
    p.Expected += QStringLiteral("|Title321");
    return p;
}

// Classes a script does not make with Create, and why.
const QHash<QString, QString>& NotMadeByScripts() {
    static const QHash<QString, QString> reasons{
        {QStringLiteral("TStrings"), QStringLiteral("abstract: TStringList is the list scripts make")},
        {QStringLiteral("TStream"), QStringLiteral("abstract: the memory and file streams are made")},
        {QStringLiteral("TJSONValue"), QStringLiteral("abstract: parsing makes the objects, arrays and values")},
        {QStringLiteral("TUxPageControlPages"), QStringLiteral("owned: a page control's list of pages")},
        {QStringLiteral("TListViewItem"), QStringLiteral("owned: made by its list view's Items.Add")},
        {QStringLiteral("TListItemText"), QStringLiteral("owned: a part of a list view item")},
        {QStringLiteral("TAppearanceListViewItems"), QStringLiteral("owned: a list view's items")},
    };
    return reasons;
}

// The arguments of the classes whose Create needs more than an owner.
QString CreateArguments(const QString& name, const QString& folder) {
    if (name == u"TFileStream" || name == u"TKVFileStream")
        return QStringLiteral("('%1/reach.bin', fmCreate)").arg(folder);
    if (name == u"TkvMQTT") return QStringLiteral("(nil, '', '')");
    if (name == u"TKVJSONPair") return QStringLiteral("('key', nil)");
    return QString();
}

} // namespace

TEST_F(ScriptReach_, EveryRegisteredClassIsMadeReachedThroughItsInheritedMembersAndFreed) {
    const QStringList names = PreparedScriptClassNames();
    ASSERT_GE(names.size(), 171) << "every class a prepared scripter registers";
    QStringList failures;
    for (const QString& name : names) {
        const TClass cls = ScriptClassByName(name);
        TsxClass* entry = FScripter->ClassByName(name);
        if (!cls || !entry) {
            failures << name + QStringLiteral(": not registered");
            continue;
        }
        if (NotMadeByScripts().contains(name)) continue;
        const TsxMethod* create = entry->MethodByName(QStringLiteral("Create"));
        const int required = create ? create->ArgCount() - create->DefArgCount() : 0;
        QString arguments = CreateArguments(name, FRoot.path());
        if (arguments.isEmpty() && required == 1) arguments = QStringLiteral("(nil)");
        // The script form class stands for the form class its scripter makes.
        const TClass made = cls == TScriptForm::StaticClass() ? FScripter->ScriptFormClass() : cls;
        const TMemberProbe probe = ProbeOf(KindOf(made), made->ClassName());
        const QStringList scripts{
            QStringLiteral("var o; begin o := %1.Create%2; try %3 Result := %4; finally o.Free; end; end.")
                .arg(name, arguments, probe.Statements, probe.Read),
            QStringLiteral("var o: %1; begin o := %1.Create%2; try %3 Result := %4; finally o.Free; end; end.")
                .arg(name, arguments, probe.Statements, probe.Read)};
        for (const QString& script : scripts) {
            const TOutcome outcome = RunTwice(script);
            if (outcome.Result != probe.Expected)
                failures << QStringLiteral("%1: %2 gave %3").arg(name, script, outcome.Result);
            if (outcome.Left != 0) failures << QStringLiteral("%1: %2 left %3 objects").arg(name, script).arg(outcome.Left);
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// The members and values scripts met on their way, each as a script of the
// prepared scripter and what it gives.
TEST_F(ScriptReach_, MembersAndValuesReachTheirTypes) {
    FScripter->CurrentScript()->SetUnitName(QStringLiteral("Main"));
    const QString model = ChatSettings().Model;
    const struct {
        const char* source;
        QString expected;
    } rows[] = {
        // The chat engine's route, its own or another engine's while that lives.
        {"var e, o; begin e := TkvOpenAIEngine.Create(nil); o := TkvOpenAIEngine.Create(nil); "
         "Result := e.API.Model + IntToStr(Ord(e.API = o.API)); e.SetAPI(o.API); "
         "Result := Result + IntToStr(Ord(e.API = o.API)); o.Free; "
         "Result := Result + IntToStr(Ord(e.API = nil)) + e.API.Model; e.Free; end.",
         model + QStringLiteral("0-10") + model},
        // Objects that members give, reached down dotted paths, typed or not.
        {"var lv: TKvProListView; begin lv := TKvProListView.Create(nil); lv.Items.Add; lv.Items.Add; "
         "Result := lv.Items.Count; lv.Free; end.",
         QStringLiteral("2")},
        {"var lv; begin lv := TKvProListView.Create(nil); lv.Items.Add; Result := lv.Items.Count; lv.Free; end.",
         QStringLiteral("1")},
        {"var g: TkvGIFImage; begin g := TkvGIFImage.Create(nil); Result := g.GIFData.FrameCount; g.Free; end.",
         QStringLiteral("0")},
        {"var g; begin g := TkvGIFImage.Create(nil); Result := g.GIFData.FrameCount; g.Free; end.",
         QStringLiteral("0")},
        {"var m: TMultiResBitmap; begin m := TMultiResBitmap.Create; m.Add; m.Bitmaps[2].SetSize(4, 3); "
         "Result := IntToStr(m.Count) + ' ' + IntToStr(m.Bitmaps[2].Width); m.Free; end.",
         QStringLiteral("2 4")},
        {"procedure Probe; begin end; begin Result := Kavrena.GetSubRoutineFromUnits('Probe').UnitName; end.",
         QStringLiteral("Main")},
        // A class method called on the class and on an instance.
        {"var c; begin c := TkvControl.Create(nil); Result := TkvControl.ClassName + ' ' + c.ClassName; c.Free; "
         "end.",
         QStringLiteral("TkvControl TkvControl")},
        // Sets in and out of set-typed properties and arguments.
        {"var r: TKVRest; p; begin r := TKVRest.Create; r.SecureProtocols := [SSL3, TLS12]; "
         "p := r.SecureProtocols; Result := IntToStr(Length(p)) + IntToStr(p[0]) + IntToStr(p[1]); "
         "r.SecureProtocols := []; Result := Result + IntToStr(Length(r.SecureProtocols)); r.Free; end.",
         QStringLiteral("2140")},
        {"var r, q, p; begin r := TKVRest.Create; q := TKVRest.Create; r.SecureProtocols := [TLS13]; "
         "q.SecureProtocols := r.SecureProtocols; p := q.SecureProtocols; Result := p[0]; r.Free; q.Free; end.",
         QStringLiteral("5")},
        {"var c, rr; begin c := TkvCanvas.Create; rr := TRectF.Create; c.DrawRect(rr, 10, 10, [], 1); c.Free; "
         "Result := 'drawn'; end.",
         QStringLiteral("drawn")},
        // A character into a character field.
        {"var f: TkvForm; begin f := TkvForm.Create(nil); f.kvSenderKeyChar := 'q'; "
         "Result := f.kvSenderKeyChar + 'x'; f.Free; end.",
         QStringLiteral("qx")},
        {"var f; begin f := TkvForm.Create(nil); f.kvSenderKeyChar := 'q'; Result := f.kvSenderKeyChar; "
         "f.kvSenderKeyChar := 65; Result := Result + f.kvSenderKeyChar; f.Free; end.",
         QStringLiteral("qA")},
        // The classes that were only described, and the presented control.
        {"var h: TIdHTTPRequest; begin h := TIdHTTPRequest.Create; h.URL := 'http://127.0.0.1/a'; "
         "h.CustomHeaders.Add('X-A: 1'); Result := h.Method + ' ' + h.URL + ' ' + h.CustomHeaders[0]; h.Free; end.",
         QStringLiteral("GET http://127.0.0.1/a X-A: 1")},
        {"var t: TUxRadioGroupTitle; begin t := TUxRadioGroupTitle.Create(nil); t.Text := 'Pick'; "
         "t.Items.Add('a'); t.Items.Add('b'); t.ItemIndex := 1; Result := t.Text + IntToStr(t.ItemIndex); "
         "t.Free; end.",
         QStringLiteral("Pick1")},
        {"var p; begin p := TPresentedControl.Create(nil); p.Name := 'Bare'; Result := p.Name; p.Free; end.",
         QStringLiteral("Bare")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        const TOutcome outcome = RunTwice(QString::fromUtf8(row.source));
        EXPECT_EQ(outcome.Result, row.expected);
        EXPECT_EQ(outcome.Left, 0) << "what the script made is freed";
    }
}

// Whole numbers are combined bit by bit; a Boolean still decides alone.
TEST_F(ScriptReach_, OrAndAndOfWholeNumbersKeepEveryBit) {
    for (bool executionForm : {true, false}) {
        SCOPED_TRACE(executionForm ? "execution form" : "emitted records");
        FScripter->CurrentScript()->VirtualMachine()->SetUseExecutionForm(executionForm);
        EXPECT_EQ(Run(QStringLiteral("begin Result := IntToStr(1 or 2) + ' ' + IntToStr(fmCreate or fmExclusive) + "
                                     "' ' + IntToStr(6 and 3); end.")),
                  QStringLiteral("3 65284 2"));
        EXPECT_EQ(Run(QStringLiteral("var x; begin x := 0; Result := True or (10 div x > 1); end.")),
                  QStringLiteral("True"));
    }
}

// A control a script makes and names is its owner's to find, and a named
// object of a scripter prepared with that form.
TEST_F(ScriptReach_, AControlAScriptNamesIsFoundAndBecomesANamedObjectOfTheForm) {
    FScripter->CurrentScript()->SetSourceText(QStringLiteral(
        "var f: TkvForm; b: TKvButton; begin f := TkvForm.Create(nil); f.Name := 'Host'; "
        "b := TKvButton.Create(f); b.Parent := f; b.Name := 'Made'; b.Tag := 4; "
        "if f.FindComponent('Made') = b then Result := f else Result := nil; end."));
    auto* form = ObjectAs<TComponent>(ScriptValueToObject(FScripter->Execute()));
    ASSERT_NE(form, nullptr) << "FindComponent finds the named button";
    NXOScripter other(nullptr, slPascal);
    AppObject()->PrepareScripter(&other, form, QStringLiteral("Host"));
    other.CurrentScript()->SetSourceText(QStringLiteral("begin Result := Made.Name + IntToStr(Made.Tag); end."));
    EXPECT_EQ(other.Execute().AsString(), QStringLiteral("Made4"));
    TObject::Free(form);
}
