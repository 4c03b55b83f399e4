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
    {"TkvStyleForm", "TFrmKavrenaBasisForm", ""},
    {"TkvDrawForm", "TFrmKavrenaBasisForm", ""},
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
    AddDescribedScriptClasses(kPacks);
    AddDescribedScriptClasses(kEnvironment);
    AddDescribedScriptClasses(kShell);
    AddDescribedScriptClasses(kServiceWrappers);
}

} // namespace kv
