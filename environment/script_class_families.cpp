#include "environment/script_class_families.h"

#include "environment/class_descriptors.h"

namespace kv {

namespace {

// The user-interface framework: forms, controls, graphics.
constexpr TClassDescriptor kUserInterface[] = {
    {"TPresentedControl", "TStyledControl", ""},
    {"TMultiResBitmap", "TPersistent", "Count:i Items:o Add()=o Bitmaps:o Clear()"},
};

// The component packs: HTTP, the UI extras.
constexpr TClassDescriptor kPacks[] = {
    {"TIdHTTPRequest", "TPersistent",
     "URL:s Method:s ContentType:s CharSet:s Accept:s UserAgent:s CustomHeaders:o Username:s Password:s"},
    {"TUxRadioGroupTitle", "TControl", "Text:s Items:o ItemIndex:i OnChange:e"},
};

} // namespace

void AddDescribedScriptClassFamilies() {
    // Ancestors first: a row's ancestor is a real class or an earlier row.
    AddDescribedScriptClasses(kUserInterface);
    AddDescribedScriptClasses(kPacks);
}

} // namespace kv
