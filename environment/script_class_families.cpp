#include "environment/script_class_families.h"

#include "environment/class_descriptors.h"

namespace kv {

namespace {

// The user-interface framework: forms, controls, graphics.
constexpr TClassDescriptor kUserInterface[] = {
    {"TPresentedControl", "TStyledControl", ""},
    {"TMultiResBitmap", "TPersistent", "Count:i Items:o Add()=o Bitmaps:o Clear()"},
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
};

// The component packs: HTTP, the Python bridge, the UI extras.
constexpr TClassDescriptor kPacks[] = {
    {"TIdHTTPRequest", "TPersistent",
     "URL:s Method:s ContentType:s CharSet:s Accept:s UserAgent:s CustomHeaders:o Username:s Password:s"},
    {"TPythonEngine", "TComponent",
     "DllPath:s DllName:s AutoLoad:b IsHandleValid:b ExecString(Code) EvalStringAsStr(Code)=s LoadDll()"},
    {"TUxRadioGroupTitle", "TControl", "Text:s Items:o ItemIndex:i OnChange:e"},
};

// The environment's own classes not built yet.
constexpr TClassDescriptor kEnvironment[] = {
    {"TkvComponentSetup", "TComponent", "Setup(Component,JSON) SetupByName(Form,Name,JSON)"},
};

// The application shell's forms and objects.
constexpr TClassDescriptor kShell[] = {
    {"TkvGameForm", "TFrmKavrenaBasisForm", ""},
    {"TkvPythonEngine", "TComponent", "ExecString(Code) Output:s"},
    {"TkvPythonForm", "TFrmKavrenaBasisForm", ""},
};

// The service wrappers.
constexpr TClassDescriptor kServiceWrappers[] = {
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
    AddDescribedScriptClasses(kServiceWrappers);
}

} // namespace kv
