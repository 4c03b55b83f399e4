// Every slot a script can write with an object, in a scripter prepared as
// the client's start-up prepares a project's: a row for each, made from the
// scripter's own classes, sets the slot to an object the script made, frees
// that object and reads the slot again (nil, or an object of the holder's
// own), then frees the holder. The rows after them take the known users of
// such slots: the code that used a freed object and crashed.

#include "app/startup.h"
#include "cloud/catalogue_cache.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/forms/template_screen.h"
#include "cloud/project_environment.h"
#include "engine/class_registry.h"
#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/rtl/deferred_free.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/threads.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/screen.h"
#include "shell/forms/basis_form.h"
#include "shell/script_error_report.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace kv::test {
namespace {

// A writable object-valued property of a class as scripts see it, named
// by the class that brings it (its descendants inherit it).
struct TObjectSlot {
    TsxClass* Holder;
    TsxProperty* Property;
    QString Name() const { return Holder->Name() + u'.' + Property->Name(); }
};

bool DeclaredBy(const TsxClass* cls, const TsxProperty* p) {
    for (const TsxClass* a = cls->Ancestor(); a; a = a->Ancestor())
        for (const TsxProperty* q : a->Properties())
            if (q && q->Writeable() && q->Name().compare(p->Name(), Qt::CaseInsensitive) == 0) return false;
    return true;
}

std::vector<TObjectSlot> ObjectSlots(const TsxCustomScripter& scripter) {
    std::vector<TObjectSlot> found;
    for (TsxClass* cls : scripter.Classes()) {
        if (!cls) continue;
        for (TsxProperty* p : cls->Properties()) {
            // Records travel as copies: no slot keeps them.
            if (!p || !p->Writeable() || p->DataType() != tkClass || !p->PropertyClass()) continue;
            if (p->PropType() && p->PropType()->Kind == TTypeKind::tkRecord) continue;
            if (DeclaredBy(cls, p)) found.push_back({cls, p});
        }
    }
    return found;
}

// The scripter classes that might make an object of the class: the class
// itself first, then its descendants.
void Makeable(TsxClass* cls, std::vector<TsxClass*>& found) {
    if (cls->ClassRef()) found.push_back(cls);
    for (TsxClass* d : cls->Descendants()) Makeable(d, found);
}

class FreedObjectSlots : public ::testing::Test {
protected:
    void SetUp() override {
        SetPlatformLanguageOverride(QStringLiteral("en"));
        // As the client's start-up installs its services and classes and
        // the project opening makes its main scripter.
        InstallClientServices();
        SetProjectsPath(FDir.filePath(QStringLiteral("Projects/")));
        SetEnvironmentMessageSink([this](const QString& text) { Messages << text; });
        ResetScriptEnvironment();
        Scripter = NewProjectMainScripter(slPascal);
        if (Scripter->ScriptCount() == 0) Scripter->AddScript();
        // The test's probe: what a script saw.
        Scripter->DefineMethod(QStringLiteral("Seen"), 1, tkNone, nullptr,
                               {[](TsxVirtualMachine& m, void* data) {
                                    const std::int64_t address = ScriptValueAsInt64(m.GetInputArg(0));
                                    TObject* live = address ? LiveObject(address) : nullptr;
                                    static_cast<FreedObjectSlots*>(data)->Seen.push_back(
                                        {address, live ? live->ClassName() : QString()});
                                },
                                this});
    }
    void TearDown() override {
        CheckSynchronize();
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        SetPlatformLanguageOverride(QString());
    }
    // Runs the text as the project's main script: "" or the error it ended with.
    QString Run(const QString& source) {
        Seen.clear();
        Scripter->Scripts(0)->SetSourceText(source);
        QString error;
        try {
            Scripter->Execute(TScriptValue());
        } catch (const Exception& e) {
            error = e.Message();
        }
        // Frees deferred meanwhile are carried out.
        CheckSynchronize();
        return error;
    }
    // How a row's script comes by an object of the class: a global object
    // of the client, one it makes of the class or of a descendant, or the
    // sub-object of one it makes; Root is what it frees afterwards.
    struct THolder {
        QString Root, Path;
    };
    std::optional<THolder> HolderOf(TsxClass* cls) {
        for (const char* global : {"Kavrena", "Console", "Application"}) {
            TObject* object = GlobalObject(global);
            if (object && cls->ClassRef() && object->InheritsFrom(cls->ClassRef()))
                return THolder{QString(), QString::fromLatin1(global)};
        }
        if (std::optional<QString> made = Made(cls)) return THolder{*made, QString()};
        for (TsxClass* other : Scripter->Classes()) {
            if (!other || !other->ClassRef()) continue;
            for (const TsxProperty* p : other->Properties()) {
                if (!p || p->Writeable() || p->DataType() != tkClass || p->IndexCount() > 0 || !p->PropertyClass() ||
                    !cls->ClassRef() || !p->PropertyClass()->InheritsFrom(cls->ClassRef()))
                    continue;
                if (std::optional<QString> made = Made(other)) return THolder{*made, u'.' + p->Name()};
            }
        }
        return std::nullopt;
    }
    TObject* GlobalObject(const char* name) {
        if (!Run(QStringLiteral("begin Seen(%1) end.").arg(QString::fromLatin1(name))).isEmpty() || Seen.empty())
            return nullptr;
        return Seen[0].LiveClass.isEmpty() ? nullptr : LiveObject(Seen[0].Address);
    }
    // An expression that makes an object of the class or of a descendant,
    // with nil (or 0, or '') for the arguments its Create requires.
    std::optional<QString> Made(TsxClass* cls) {
        if (const auto known = FMade.find(cls); known != FMade.end()) return known->second;
        std::optional<QString>& made = FMade[cls];
        std::vector<TsxClass*> candidates;
        Makeable(cls, candidates);
        for (TsxClass* c : candidates) {
            const TsxMethod* create = c->MethodByName(QStringLiteral("Create"));
            const int required = create ? create->ArgCount() - create->DefArgCount() : 0;
            for (const char* argument : {"nil", "0", "''"}) {
                QStringList arguments;
                for (int i = 0; i < required; ++i) arguments << QString::fromLatin1(argument);
                const QString expression =
                    c->Name() + QStringLiteral(".Create") +
                    (arguments.isEmpty() ? QString() : u'(' + arguments.join(QStringLiteral(", ")) + u')');
                LastMadeError = Run(QStringLiteral("var O; begin O := %1; Seen(O); O.Free end.").arg(expression));
                if (LastMadeError.isEmpty() && Seen.size() == 1 && !Seen[0].LiveClass.isEmpty()) {
                    made = expression;
                    return made;
                }
                if (required == 0) break;
            }
        }
        return made;
    }

    NXOScripter* Scripter = nullptr;
    // The address of each object seen, and its class while it lived then.
    struct TSeen {
        std::int64_t Address;
        QString LiveClass;
    };
    std::vector<TSeen> Seen;
    QStringList Messages;
    TAnsweringDialogs Dialogs;
    QString LastMadeError;

private:
    QTemporaryDir FDir;
    std::map<TsxClass*, std::optional<QString>> FMade;
};

// Slots whose value no script can make alone, read to keep no reference:
// the images copy the bitmap or the GIF set; the page control selects the
// page by its place among its own pages; a collection copies the item into
// its own.
const QStringList kKeepsNoReference = {QStringLiteral("TImage.MultiResBitmap"), QStringLiteral("TGIFImage.GIFData"),
                                       QStringLiteral("TUxPageControl.ActivePage"),
                                       QStringLiteral("TCollection.Items")};

TEST_F(FreedObjectSlots, EverySlotReadsNilOrItsHoldersOwnObjectOnceTheScriptsObjectIsFreed) {
    const std::vector<TObjectSlot> found = ObjectSlots(*Scripter);
    ASSERT_GT(found.size(), 100u);
    QStringList outcomes, failures;
    for (const TObjectSlot& slot : found) {
        const std::optional<THolder> holder = HolderOf(slot.Holder);
        // The Python component is made only where the client finds its
        // Python runtime, which a test's folder lacks.
        if (!holder && LastMadeError.contains(QLatin1String("The Python runtime could not be loaded"))) {
            outcomes << slot.Name() + QStringLiteral(" = not made without the Python runtime");
            continue;
        }
        if (!holder) {
            failures << slot.Name() + QStringLiteral(": no holder a script can make: ") + LastMadeError;
            continue;
        }
        TsxClass* valueClass = Scripter->Classes().LoadClass(slot.Property->PropertyClass());
        const std::optional<QString> value = valueClass ? Made(valueClass) : std::nullopt;
        if (!value) {
            if (kKeepsNoReference.contains(slot.Name()))
                outcomes << slot.Name() + QStringLiteral(" = keeps no reference");
            else
                failures << slot.Name() + QStringLiteral(": no value a script can make");
            continue;
        }
        const bool made = !holder->Root.isEmpty();
        const bool indexed = slot.Property->IndexCount() > 0;
        const QString target = QStringLiteral("H.") + slot.Property->Name() + (indexed ? QStringLiteral("[0]") : QString());
        QString source = QStringLiteral("var M, H, O;\r\nbegin\r\n");
        if (made) source += QStringLiteral("  M := %1;\r\n  H := M%2;\r\n").arg(holder->Root, holder->Path);
        else source += QStringLiteral("  H := %1;\r\n").arg(holder->Path);
        // An indexed slot needs an entry at 0: a list takes a text, a
        // collection an item.
        if (const TsxMethod* add = indexed ? slot.Holder->MethodByName(QStringLiteral("Add")) : nullptr)
            source += add->ArgCount() > add->DefArgCount() ? QStringLiteral("  H.Add('x');\r\n")
                                                           : QStringLiteral("  H.Add;\r\n");
        source += QStringLiteral("  O := %1;\r\n  Seen(O);\r\n  try %2 := O; finally O.Free end;\r\n"
                                 "  Seen(%2);\r\n")
                      .arg(*value, target);
        if (made) source += QStringLiteral("  M.Free;\r\n");
        source += QStringLiteral("end.");
        const QString error = Run(source);
        QString outcome;
        if (Seen.size() == 1 && !error.isEmpty()) {
            outcome = QStringLiteral("refused: ") + error;
        } else if (Seen.size() == 2 && error.isEmpty()) {
            if (Seen[1].Address == 0)
                outcome = QStringLiteral("nil");
            else if (Seen[1].LiveClass.isEmpty())
                outcome = QStringLiteral("FREED OBJECT");
            else if (Seen[1].Address == Seen[0].Address)
                outcome = QStringLiteral("FREED OBJECT'S ADDRESS");
            else
                outcome = QStringLiteral("its own ") + Seen[1].LiveClass;
        } else {
            outcome = QStringLiteral("ended: ") + error;
        }
        outcomes << slot.Name() + QStringLiteral(" = ") + outcome;
        if (!outcome.startsWith(QLatin1String("nil")) && !outcome.startsWith(QLatin1String("its own")) &&
            !outcome.startsWith(QLatin1String("refused")))
            failures << slot.Name() + QStringLiteral(": ") + outcome + u'\n' + source;
    }
    std::printf("%s\n", qPrintable(outcomes.join(u'\n')));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(DeferredFreeCount(), 0u);
}

// The code that uses such slots, and objects freed while their own code
// runs, as a project's scripts reach them: each row ends with a clear
// message or works, and nothing freed is touched (run under the asan
// preset too).
class FreedObjectUsers : public FreedObjectSlots {
protected:
    void SetUp() override {
        FreedObjectSlots::SetUp();
        SetProjectParamTextReader([this](const QString& module, const QString& name) {
            return Params.value(module + u'/' + name);
        });
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString&) {
            Reports << (E ? E->Message() : QString());
        });
        // The project list (offline, with no projects) and the client's own
        // list screens, as the start-up installs them.
        FSavedHost = ProjectListHost();
        ProjectListHost().IsServiceReachable = [] { return false; };
        ProjectListHost().LoadCatalogue = [](const QString&, bool) { return TMemberCatalogue(); };
        ProjectListHost().LaunchProjectGuid = [] { return QString(); };
        List = TCommonCustomForm::Create<TFrmProjectList>(Application());
        FrmProjectList() = List;
        AppObject()->SetProjectListForm(List);
        FSavedFactory = TemplateScreenFactory();
        List->InstallOpenFormHandlers();
        AppObject()->SetActiveScripter(Scripter);
        Scripter->Scripts(0)->SetUnitName(QStringLiteral("Main"));
    }
    void TearDown() override {
        SetTemplateScreenFactory(FSavedFactory);
        CheckSynchronize();
        if (IsLiveObject(List)) TObject::Free(List);
        FrmProjectList() = nullptr;
        ProjectListHost() = FSavedHost;
        // The client's own report and parameter reader again, for the tests
        // after these in the same program.
        InstallScriptErrorReport();
        InstallProjectParamReader();
        FreedObjectSlots::TearDown();
    }
    // A form unit ClickForm with a button whose click runs the handler's body.
    void AddClickForm(const QString& handler) {
        Params[QStringLiteral("PROJECT.SCRIPT.UNIT/ClickForm.dfm")] =
            QStringLiteral("object ClickForm: TClickForm\r\n"
                           "  object ClickButton: TButton\r\n    OnClick = Clicked\r\n  end\r\n"
                           "  object Answer: TLabel\r\n  end\r\nend");
        AddProjectUnit(QStringLiteral("(*{$FORM TClickForm, ClickForm.dfm}*)\r\n"
                                      "procedure Clicked(Sender);\r\nbegin\r\n") +
                           handler + QStringLiteral("\r\nend;\r\nbegin end."),
                       QStringLiteral("ClickForm"), QStringLiteral("NXFORMCODE"));
    }
    // The form the main script showed and saw, and a click on its button.
    TFrmKavrenaBasisForm* ShownForm() {
        EXPECT_EQ(Seen.size(), 1u) << Reports.join(u'\n').toStdString();
        return Seen.empty() ? nullptr : ObjectAs<TFrmKavrenaBasisForm>(LiveObject(Seen[0].Address));
    }
    // A click on the form's control: "" or the error the handler ended with.
    static QString Click(TFrmKavrenaBasisForm* form, const char* name) {
        auto* control = ObjectAs<TControl>(form->FindComponent(QString::fromLatin1(name)));
        if (!control) return QStringLiteral("no control ") + QString::fromLatin1(name);
        try {
            control->Click();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    QMap<QString, QString> Params;
    QStringList Reports;
    TFrmProjectList* List = nullptr;

private:
    TTemplateScreenFactory FSavedFactory;
    TProjectListHost FSavedHost;
};

// Closes each list screen once it shows, as a user going back would.
class TScreenCloser {
public:
    TScreenCloser() {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto* screen = dynamic_cast<TTemplateScreen*>(Screen()->Forms(i)); screen && screen->Visible())
                    screen->Close();
        });
        FTimer.start();
    }

private:
    QTimer FTimer;
};

TEST_F(FreedObjectUsers, CodeThatReadsASlotAfterItsObjectWasFreedEndsWithAMessageOrWorks) {
    const TScreenCloser closer;
    const struct {
        const char* Name;
        const char* Source;
        const char* Outcome; // part of the run's error, a message or a report; "" for none
    } rows[] = {
        // The console writes to its own window again.
        {"Console.ConsoleForm", "begin Console.ConsoleForm := nil; Console.Text('x'); Seen(Console.ConsoleForm) end.", ""},
        {"Kavrena.GlobalBitmap",
         "var B; begin B := TBitmap.Create; Kavrena.GlobalBitmap := B; B.Free; Kavrena.GlobalBitmapSaveToFile('f.png') end.",
         "Saving Bitmap is Null"},
        // A failing timer script stops the project's timer, which is gone.
        {"Kavrena.ProjectTimer",
         "var T; begin T := TComponent.Create(nil); Kavrena.ProjectTimer := T; T.Free;\r\n"
         "Kavrena.ExecScriptInNewScripter('begin Raise(''tick failed'') end.', nil, 'ProjectOnTimer') end.",
         "tick failed"},
        // The service logs to a list of its own again; the script's list stays the script's.
        {"TkvETradeServices.ReturnStringList",
         "var T, L; begin T := TkvETradeServices.Create; L := TStringList.Create; T.ReturnStringList := L; L.Free;\r\n"
         "T.DoOperationThread('a', 'Nope', ''); Seen(T.ReturnStringList); L := TStringList.Create;\r\n"
         "T.ReturnStringList := L; T.Free; Seen(L); L.Free end.",
         ""},
        {"TkvDeviceManager.ContactsList",
         "var D, L; begin D := TkvDeviceManager.Create; L := TStringList.Create; D.ContactsList := L; L.Free;\r\n"
         "D.GetAddressBookContacts(''); Seen(D.ContactsList); L := TStringList.Create; D.ContactsList := L;\r\n"
         "D.Free; Seen(L); L.Free end.",
         ""},
        // The list screen opens without the form that was to own it.
        {"TOpenFormParams.OwnerForm",
         "var F, P; begin F := TFrmKavrenaBasisForm.Create(nil); P := Kavrena.OpenFormParams; P.OwnerForm := F;\r\n"
         "F.Free; P.OpenFormTemplate := ftBaseCustoms; Kavrena.RunOpenForm(P); Seen(P.OwnerForm) end.",
         ""},
        {"TOpenFormParams.CustomDataSource",
         "var Q, P; begin Q := TKvJSONQuery.Create(nil); P := Kavrena.OpenFormParams; P.CustomDataSource := Q;\r\n"
         "Q.Free; P.OpenFormTemplate := ftBaseCustoms; Kavrena.RunOpenForm(P); Seen(P.CustomDataSource) end.",
         ""},
        // The host's own components are not the script's to free.
        {"Kavrena.DestroyComponents", "begin Kavrena.DestroyComponents end.",
         "Cannot free the components of TKvaApp: the script does not own its"},
        {"Application.DestroyComponents", "begin Application.DestroyComponents end.",
         "Cannot free the components of TApplication: the script does not own its"},
        // Components a script made are its own, to free in one go.
        {"DestroyComponents of the script's own",
         "var P, C; begin P := TComponent.Create(nil); C := TComponent.Create(P); Seen(C); P.DestroyComponents;\r\n"
         "Seen(P.ComponentCount); P.Free end.",
         ""},
    };
    for (const auto& r : rows) {
        Messages.clear();
        Reports.clear();
        const QString error = Run(QString::fromUtf8(r.Source));
        const QString outcome = (QStringList{error} + Messages + Reports).join(u'|');
        if (*r.Outcome)
            EXPECT_TRUE(outcome.contains(QString::fromUtf8(r.Outcome))) << r.Name << ": " << outcome.toStdString();
        else
            EXPECT_TRUE(error.isEmpty() && Reports.isEmpty()) << r.Name << ": " << outcome.toStdString();
        // What the script saw after the frees lived then, or was nil.
        for (const TSeen& seen : Seen)
            EXPECT_TRUE(seen.Address == 0 || !seen.LiveClass.isEmpty()) << r.Name;
    }
    EXPECT_EQ(DeferredFreeCount(), 0u);
}

TEST_F(FreedObjectUsers, AFormFreedByItsOwnHandlerGoesWhenTheHandlerHasReturned) {
    AddClickForm(QStringLiteral("Answer.Text := 'freeing'; Self.Free; Answer.Text := 'still whole'"));
    ASSERT_EQ(Run(QStringLiteral("uses ClickForm;\r\nvar F;\r\nbegin F := TClickForm.Create(nil); F.Show; Seen(F) end.")),
              QString());
    TFrmKavrenaBasisForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Click(form, "ClickButton"), QString());
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join(u'\n').toStdString();
    CheckSynchronize();
    EXPECT_FALSE(IsLiveObject(form));
    EXPECT_EQ(DeferredFreeCount(), 0u);
}

TEST_F(FreedObjectUsers, AFormClosedWhileItsHandlerWaitsOnMessagesGoesWhenTheHandlerHasReturned) {
    // The handler waits, handling messages, until the user has closed the form.
    AddClickForm(QStringLiteral("while Self.Visible do Kavrena.ProcessMessages; Answer.Text := 'closed'"));
    ASSERT_EQ(Run(QStringLiteral("uses ClickForm;\r\nvar F;\r\nbegin F := TClickForm.Create(nil); F.Show; Seen(F) end.")),
              QString());
    TFrmKavrenaBasisForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    QTimer::singleShot(0, [form] { EXPECT_EQ(Click(form, "BtnGoBack"), QString()); });
    EXPECT_EQ(Click(form, "ClickButton"), QString());
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join(u'\n').toStdString();
    CheckSynchronize();
    EXPECT_FALSE(IsLiveObject(form));
}

TEST_F(FreedObjectUsers, AHandlerCannotFreeItsFormsOwnControls) {
    AddClickForm(QStringLiteral("Self.DestroyComponents"));
    ASSERT_EQ(Run(QStringLiteral("uses ClickForm;\r\nvar F;\r\nbegin F := TClickForm.Create(nil); F.Show; Seen(F) end.")),
              QString());
    TFrmKavrenaBasisForm* form = ShownForm();
    ASSERT_NE(form, nullptr);
    const QString error = Click(form, "ClickButton");
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot free the components of"))) << error.toStdString();
    // The form can still be closed with its own button.
    EXPECT_EQ(Click(form, "BtnGoBack"), QString());
    CheckSynchronize();
    EXPECT_FALSE(IsLiveObject(form));
}

} // namespace
} // namespace kv::test
