#include "environment/script_class_families.h"

#include "environment/class_descriptors.h"

namespace kv {

namespace {

// The user-interface framework: forms, controls, graphics.
constexpr TClassDescriptor kUserInterface[] = {
    {"TPresentedControl", "TStyledControl", ""},
    {"TMultiResBitmap", "TPersistent", "Count:i Items:o Add()=o Bitmaps:o Clear()"},
    {"TStyleBook", "TFmxObject", "FileName:s UseStyleManager:b LoadFromFile(FileName)"},
};

// Data bindings between grids and datasets.
constexpr TClassDescriptor kBindings[] = {
    {"TBindSourceDB", "TComponent", "DataSet:o DataSource:o"},
    {"TBindingsList", "TComponent", "Count:i"},
    {"TLinkGridToDataSource", "TComponent", "DataSource:o GridControl:o Active:b Columns:o"},
};

// Sensors.
constexpr TClassDescriptor kSensors[] = {
    {"TCustomOrientationSensor", "TComponent",
     "Active:b Sensor:o SensorType:i TiltX:f TiltY:f TiltZ:f HeadingX:f HeadingY:f HeadingZ:f "
     "OnSensorChoosing:e OnStateChanged:e"},
    {"TOrientationSensor", "TCustomOrientationSensor", ""},
    {"TCustomMotionSensor", "TComponent",
     "Active:b Sensor:o AccelerationX:f AccelerationY:f AccelerationZ:f Speed:f "
     "OnSensorChoosing:e OnStateChanged:e OnDataChanged:e"},
};

// The component packs: HTTP, the Python bridge, the UI extras.
constexpr TClassDescriptor kPacks[] = {
    {"TIdHTTPRequest", "TPersistent",
     "URL:s Method:s ContentType:s CharSet:s Accept:s UserAgent:s CustomHeaders:o Username:s Password:s"},
    {"TPythonEngine", "TComponent",
     "DllPath:s DllName:s AutoLoad:b IsHandleValid:b ExecString(Code) EvalStringAsStr(Code)=s LoadDll()"},
    {"TUxPageControl", "TStyledControl", "ActivePage:o ActivePageIndex:i Pages:o OnChange:e"},
    {"TUxPageControlPages", "TObject", "Count:i Items:o Add()=o Delete(Index)"},
    {"TUxRadioGroupTitle", "TControl", "Text:s Items:o ItemIndex:i OnChange:e"},
};

// The environment's own classes not built yet.
constexpr TClassDescriptor kEnvironment[] = {
    {"TkvComponentSetup", "TComponent", "Setup(Component,JSON) SetupByName(Form,Name,JSON)"},
};

// The application shell's forms and objects.
constexpr TClassDescriptor kShell[] = {
    {"TkvGameForm", "TFrmKavrenaBasisForm", ""},
    {"TkvStyleForm", "TFrmKavrenaBasisForm", ""},
    {"TkvDrawForm", "TFrmKavrenaBasisForm", ""},
    {"TkvPythonEngine", "TComponent", "ExecString(Code) Output:s"},
    {"TkvPythonForm", "TFrmKavrenaBasisForm", ""},
    {"TkvSyntaxForm", "TFrmKavrenaBasisForm", ""},
    {"TFrmKavrenaBasisGuide", "TFrmKavrenaBasisForm", ""},
    {"TkvGuideForm", "TFrmKavrenaBasisGuide", ""},
};

// The user-interface wrappers.
constexpr TClassDescriptor kControlWrappers[] = {
    {"TKvPageControl", "TControl", "KvTagInt:i KvTagStr:s ActivePage:o ActivePageIndex:i OnChange:e"},
    {"TKvPageControlContainer", "TControl", "KvTagInt:i KvTagStr:s"},
    {"TKvWebBrowser", "TControl", "KvTagInt:i KvTagStr:s URL:s Navigate(URL) LoadFromStrings(Text,BaseURL)"},
    {"TKvQRCodeGenerator", "TImage", "KvTagInt:i KvTagStr:s Data:s OnGetQRCode:e"},
    {"TKvHTMLText", "TControl", "KvTagInt:i KvTagStr:s Text:s"},
    {"TKvMediaPlayer", "TControl", "KvTagInt:i KvTagStr:s FileName:s Play() Stop()"},
    {"TKvMenuFrame", "TControl", "KvTagInt:i KvTagStr:s MenuPosition:i ShowMenu() HideMenu()"},
    {"TKvAnimatedImage", "TImage", "KvTagInt:i KvTagStr:s Start() Stop()"},
    {"TkvGIFImage", "TImage", "KvTagInt:i KvTagStr:s FileName:s Play() Stop()"},
    {"TKVProWebBrowser", "TControl", "kvTagInt:i kvTagStr:s URL:s Navigate(URL)"},
};

// The service wrappers.
constexpr TClassDescriptor kServiceWrappers[] = {
    {"TKvMotionSensor", "TCustomMotionSensor", "KvTagInt:i KvTagStr:s OnMotionChanged:e"},
    {"TkvOpenAIEngine", "TComponent", "ChatId:s Ask(Text)"},
};

} // namespace

void AddDescribedScriptClassFamilies() {
    // Ancestors first: a row's ancestor is a real class or an earlier row.
    AddDescribedScriptClasses(kUserInterface);
    AddDescribedScriptClasses(kBindings);
    AddDescribedScriptClasses(kSensors);
    AddDescribedScriptClasses(kPacks);
    AddDescribedScriptClasses(kEnvironment);
    AddDescribedScriptClasses(kShell);
    AddDescribedScriptClasses(kControlWrappers);
    AddDescribedScriptClasses(kServiceWrappers);
}

} // namespace kv
