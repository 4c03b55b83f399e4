#include "environment/prepare_scripter.h"

#include "engine/script_based_object.h"
#include "engine/script_library.h"
#include "environment/application_object.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_constants.h"
#include "environment/script_environment.h"
#include "environment/selected_info.h"
#include "languages/math_library.h"
#include "languages/product_scripter.h"
#include "platform/data/params.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/path.h"
#include "platform/rtl/reflection_values.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/typed_value.h"
#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_events.h"
#include "platform/base/localization.h"

#include <array>

namespace kv {

namespace {

// The framework's classes, registered first, each in a way of its own (see
// PrepareScripter): the form through the registration step, the script form
// taking in what it lacks, the others only when they are not there yet.
constexpr const char* kFormClass = "TForm";
constexpr const char* kScriptFormClass = "TScriptForm";
constexpr const char* kKeptFrameworkClasses[] = {"TBaseForm", "TComponent", "TPersistent"};

// The classes of the registration step, in the order scripters get them.
constexpr const char* kClassNames[] = {"TButton",
                                       "TEdit",
                                       "TLabel",
                                       "TImage",
                                       "TMemo",
                                       "TCheckBox",
                                       "TRadioButton",
                                       "TListBox",
                                       "TComboEdit",
                                       "TGrid",
                                       "TListView",
                                       "TCircle",
                                       "TRectangle",
                                       "TBitmap",
                                       "TMultiResBitmap",
                                       "TCanvas",
                                       "TBitmapListAnimation",
                                       "TkvProLVPanelObject",
                                       "TKVShareService",
                                       "TFmxChildrenList",
                                       "TLinkGridToDataSource",
                                       "TBindSourceDB",
                                       "TBindingsList",
                                       "TStringList",
                                       "TIdHTTPRequest",
                                       "TStrings",
                                       "TOpenFormParams",
                                       "TDataSource",
                                       "TColumn",
                                       "TStream",
                                       "TBytesStream",
                                       "TFileStream",
                                       "TMemoryStream",
                                       "TBlobField",
                                       "TPSelectedInfo",
                                       "TKvaApp",
                                       "TUniConnection",
                                       "TUniQuery",
                                       "TDataSet",
                                       "TField",
                                       "TStyleBook",
                                       "TApplication",
                                       "TPythonEngine",
                                       "TUxPageControl",
                                       "TUxPageControlPages",
                                       "TUxMemo",
                                       "TUxRadioGroupTitle",
                                       "TBasisControl",
                                       "TFmxObject",
                                       "TListViewItem",
                                       "TListItemText",
                                       "TTextObjectAppearance",
                                       "TAppearanceListViewItems",
                                       "TPathData",
                                       "TkvValue",
                                       "TOrientationSensor",
                                       "TCustomOrientationSensor",
                                       "TTouchManager",
                                       "TJSONArray",
                                       "TJSONObject",
                                       "TJSONValue",
                                       "TTextSettings",
                                       "TKvLocationManager",
                                       "TKvSyntaxMemo",
                                       "TKvExpander",
                                       "TKvStringGrid",
                                       "TKvRecTangle",
                                       "TkvCanvas",
                                       "TKvLabel",
                                       "TKvEdit",
                                       "TKvPanel",
                                       "TKvButton",
                                       "TkvListView",
                                       "TKvLayout",
                                       "TKVGridLayout",
                                       "TKVFlowLayout",
                                       "TKvVertScrollBox",
                                       "TKvRadioButton",
                                       "TKvCheckBox",
                                       "TKvHorzScrollBox",
                                       "TSearchBox",
                                       "TKvComboBox",
                                       "TKvMenuFrame",
                                       "TKvNumberBox",
                                       "TKvSwitch",
                                       "TKvQRCodeGenerator",
                                       "TKvMotionSensor",
                                       "TCustomMotionSensor",
                                       "TKvHTMLText",
                                       "TKvRadioGroup",
                                       "TKvPageControl",
                                       "TKvPageControlContainer",
                                       "TKvChart",
                                       "TKvAnimatedImage",
                                       "TKVProGrid",
                                       "TKvProEdit",
                                       "TKvProLabel",
                                       "TKvProPanel",
                                       "TKvProImage",
                                       "TKvProDateEdit",
                                       "TKvProButton",
                                       "TKvProListView",
                                       "TKvProListViewDesignerPanel",
                                       "TKVProWebBrowser",
                                       "TKvProSearchEdit",
                                       "TKvProRadioGroup",
                                       "TKvProItems",
                                       "TKVCrypto",
                                       "TKVAES",
                                       "TKVSHA2Hash",
                                       "TKVSHA3Hash",
                                       "TKVJWT",
                                       "TKvUtils",
                                       "TKvMath",
                                       "TkvMQTT",
                                       "TkvMQTTClient",
                                       "TKvWebBrowser",
                                       "TKVDataSource",
                                       "TKvStringList",
                                       "TKvHttp",
                                       "TkvRemoteService",
                                       "TkvGameEngine",
                                       "TkvDeviceManager",
                                       "TkvETradeServices",
                                       "TkvOpenAIEngine",
                                       "TkvUnit",
                                       "TKVMemoryStream",
                                       "TKVFileStream",
                                       "TkvPythonEngine",
                                       "TkvPrinterServices",
                                       "TkvConsole",
                                       "TKvJSONQuery",
                                       "TkvControl",
                                       "TKvBitMapListAnimation",
                                       "TKvSQLQuery",
                                       "TKvSQLiteQuery",
                                       "TKVRest",
                                       "TkvGIFImage",
                                       "TKVProSettings",
                                       "TkvAlphaColor",
                                       "TkvComponentSetup",
                                       "TUxChartSeries",
                                       "TUxChartSerie",
                                       "TKvMediaPlayer",
                                       "TFrmKavrenaBasisForm",
                                       "TFrmKavrenaBasisGuide",
                                       "TkvForm",
                                       "TkvGuideForm",
                                       "TkvGameForm",
                                       "TkvStyleForm",
                                       "TkvDrawForm",
                                       "TkvSyntaxForm",
                                       "TkvPythonForm",
                                       "TKVJSONObject",
                                       "TKVJSONArray",
                                       "TKVJSONPair",
                                       "TKVJSONValue",
                                       "TKVJSON",
                                       "TKavrenaOS"};

constexpr const char* kArrayAliases[] = {"TKvArrayInteger", "TKvArrayString", "TKvArrayDouble",
                                         "TKvArrayBoolean", "TKvArraySingle", "TKvArrayWord",
                                         "TKvArrayExtended"};

// The record types scripts declare variables of, in registration order;
// the shift state is a set, known by its name only.
std::array<const TTypeInfo*, 7> PreparedRecordTypes() {
    return {TypeOf<TGestureEventInfo>(), TypeOf<TRectF>(), TypeOf<TPointF>(),
            TypeOf<TPoint3D>(),          TypeOf<TValue>(), TypeOf<TPath>(),
            TypeOf<TShiftState>()};
}

// The product library is built above this layer, which registers it in
// the process-wide list at start-up; only that list is asked, never the
// units or library files a project could bring under the same name.
TsxScripterLibraryClass ProductLibraryClass() {
    const TsxLibraryList& list = LibraryList();
    for (int i = 0; i < list.Count(); ++i) {
        TsxScripterLibraryClass cls = list.GetItem(i)->LibraryClass();
        if (cls && SameText(cls->LibraryName(), QStringLiteral("KavrenaLib"))) return cls;
    }
    return nullptr;
}

TClass ClassOf(const char* name) {
    return ScriptClassByName(QString::fromLatin1(name));
}

// The names of the script base form (one class).
constexpr const char* kBaseFormNames[] = {"TFrmKavrenaBasisForm", "TBaseForm", "TkvForm"};

// The class registered as TBaseForm when it is a built script form class.
TClass ScriptFormClassOfClient() {
    const TClass base = ClassOf("TBaseForm");
    return base && ImplementsScriptBasedForm(base) ? base : nullptr;
}

// Persistent classes go into the class registry (form texts create them by
// name) unless the query wrapper, which is only ever made by code; then the
// scripter learns the class.
void RegisterForScripts(NXOScripter& scripter, const char* name) {
    const TClass cls = ClassOf(name);
    if (!cls) return;
    if (cls->InheritsFrom(TPersistent::StaticClass()) && cls->ClassName() != QLatin1String("TKvSQLiteQuery"))
        RegisterClass(cls);
    // A class known under another name of its own (the base form) keeps
    // the name scripts use.
    const QString alias = QString::fromLatin1(name);
    scripter.DefineClassByRTTI(cls,
                               alias.compare(cls->ClassName(), Qt::CaseInsensitive) == 0 ? QString() : alias);
}

void AddConstants(NXOScripter& scripter, std::span<const TScriptConstant> constants) {
    for (const TScriptConstant& c : constants)
        scripter.AddConstant(QString::fromLatin1(c.FName), Variant(c.FValue));
}

void AddIfPresent(NXOScripter& scripter, const char* name, TObject* object) {
    if (object) scripter.AddObject(QString::fromLatin1(name), object);
}

} // namespace

std::span<const char* const> PreparedClassNames() {
    return kClassNames;
}

std::span<const char* const> PreparedArrayAliases() {
    return kArrayAliases;
}

QStringList PreparedScriptClassNames() {
    QStringList names{QString::fromLatin1(kFormClass), QString::fromLatin1(kScriptFormClass)};
    for (std::span<const char* const> list : {std::span<const char* const>(kKeptFrameworkClasses),
                                              PreparedClassNames(), PreparedArrayAliases()})
        for (const char* name : list) names << QString::fromLatin1(name);
    return names;
}

void AddFormComponents(NXOScripter* scripter, TComponent* form) {
    if (!scripter || !form) return;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        scripter->AddObject(c->Name(), c);
    }
}

void TKvaApp::PrepareScripter(NXOScripter* ScripterObj, TComponent* FormObj, const QString& FormName) {
    if (!ScripterObj) return;
    NXOScripter& scripter = *ScripterObj;
    AddEnvironmentScriptClasses();
    if (!scripter.Running()) scripter.Clear();
    // A class first met as the type of a member's value (G.GIFData, the
    // items of a list view) gets its public members too, as the classes
    // registered below do, so dotted paths reach all the way down.
    scripter.AutoLoadClassUsingRTTI = true;

    if (TsxScripterLibraryClass product = ProductLibraryClass()) scripter.AddLibrary(product, true);
    scripter.AddLibrary(LibraryClassOf<TsxMathLibrary>(), true);

    // The script base form, when a layer has built it, is the script form
    // class: as the engine's own form class, it is first known by its
    // published members, its ancestors' included, and the registration
    // steps below then add what it lacks.
    const TClass base = ScriptFormClassOfClient();
    if (base)
        for (const char* name : kBaseFormNames) scripter.DefineClass(base, QString::fromLatin1(name));
    RegisterForScripts(scripter, kFormClass);
    // The script base form gains what it lacks; the other three stay as
    // they are when present.
    if (TClass cls = ClassOf(kScriptFormClass))
        scripter.DefineClassByRTTI(cls, roInclude, false, QString::fromLatin1(kScriptFormClass));
    for (const char* name : kKeptFrameworkClasses)
        if (TClass cls = ClassOf(name)) scripter.DefineClassByRTTI(cls, QString::fromLatin1(name));
    for (const char* name : kClassNames) RegisterForScripts(scripter, name);
    // The queries' parameters, which scripts set through ParamByName: the
    // platform's datasets bring their classes along.
    for (TClass cls : {ReflectedClass<TParams>(), ReflectedClass<TParam>()}) scripter.DefineClassByRTTI(cls);
    for (const char* name : {"TKvComboBox", "TKvProMemo"}) {
        const TClass cls = ClassOf(name);
        if (cls) RegisterClass(cls);
    }
    for (const char* alias : kArrayAliases)
        if (TClass cls = ClassOf(alias)) scripter.DefineClassByRTTI(cls, QString::fromLatin1(alias));
    if (base) {
        for (const char* name : kBaseFormNames)
            scripter.DefineClassByRTTI(base, roInclude, false, QString::fromLatin1(name));
        // Forms of the project's form units are made of it.
        scripter.SetScriptFormClass(base);
    }

    AddConstants(scripter, FirstScriptConstants());
    const TScriptEnvironment& e = ScriptEnvironment();
    AddIfPresent(scripter, "kvAlphaColor", e.AlphaColor);
    AddIfPresent(scripter, "kvProLVObjects", e.ProLVObjects);
    AddIfPresent(scripter, "kvComponent", e.ComponentSetup);
    AddIfPresent(scripter, "kvUtils", e.Utils);
    AddIfPresent(scripter, "kvMath", e.Math);

    for (const TTypeInfo* record : PreparedRecordTypes()) scripter.DefineRecordByRTTI(record);
    AddConstants(scripter, OtherScriptConstants());

    if (AppObject())
        scripter.AddObject(QStringLiteral("Kavrena"), AppObject());
    else
        ShowEnvironmentMessage(LocalizeText(QStringLiteral(
            "Kavrena Object is Nil. Project Closed Or In Terminate|Kavrena Nesnesi Yok. Proje Kapal\u0131 "
            "Ya Da Sonland\u0131r\u0131l\u0131yor")));
    AddIfPresent(scripter, "Console", e.ConsoleObject);
    AddIfPresent(scripter, "kvTemplateValues", GlobalSelectedInfo());
    AddIfPresent(scripter, "Application", ApplicationObject());
    scripter.AddObject(QStringLiteral("Self"), this);

    if (FormObj) {
        SetScripterActiveForm(FormObj);
        // Raises "Cannot add form without a name" for a form without one.
        scripter.AddForm(FormObj);
        scripter.AddObject(FormName, FormObj);
        AddFormComponents(ScripterObj, FormObj);
    }
}

} // namespace kv
