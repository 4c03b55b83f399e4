/*
 * Runs the open and save file dialogs and describes both classes for reflection. Both Execute
 * versions go through Run, which copies the stored properties into a request, passes it to
 * AskDialog between the OnShow and OnClose events, and writes the answer back only when a file was
 * accepted. A cancelled dialog therefore leaves FileName, Files and FilterIndex as they were.
 */
#include "platform/ui/file_dialogs.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/dialogs.h"

namespace kv {

KV_REFLECT_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir",
                "ofShowHelp", "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                "ofFileMustExist")
KV_REFLECT_SET(TOpenOptions)

TOpenDialog::TOpenDialog(TComponent* owner) : TFmxObject(owner), FFiles(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
    return Run(false);
}

bool TSaveDialog::Execute() {
    return Run(true);
}

bool TOpenDialog::Run(bool save) {
    TDialogRequest r;
    r.Kind = save ? TDialogKind::dkSaveFile : TDialogKind::dkOpenFile;
    r.Caption = FTitle;
    r.Filter = FFilter;
    r.FilterIndex = FFilterIndex;
    r.InitialDir = FInitialDir;
    r.FileName = FFileName;
    r.DefaultExt = FDefaultExt;
    r.MultiSelect = FOptions.Contains(ofAllowMultiSelect);
    r.OverwritePrompt = FOptions.Contains(ofOverwritePrompt);
    // The request is already filled at this point, so a property changed in an OnShow handler does
    // not reach the dialog now being shown.
    OnShow(this);
    const TDialogAnswer a = AskDialog(r);
    // OnClose runs before the answer is stored, so its handler still sees the previous FileName
    // and Files, also after a cancel.
    OnClose(this);
    // An accepted answer without files counts as a cancel; first() below needs a list that is not
    // empty.
    if (!a.Accepted || a.Files.isEmpty()) return false;
    FFiles->Clear();
    for (const QString& f : a.Files) FFiles->Add(f);
    // After choosing a.txt and b.txt, Files holds both and FileName is a.txt.
    FFileName = a.Files.first();
    FFilterIndex = a.FilterIndex;
    return true;
}

KV_REFLECT(TOpenDialog) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Execute is virtual, so a call through this pointer on a TSaveDialog runs the save version.
    c.Method("Execute", &TOpenDialog::Execute);
    c.Published("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    c.Published("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    c.Property("Files", &TOpenDialog::Files);
    c.Published("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    c.Published("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
    c.Published("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    c.Published("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Default(TOpenOptions{ofHideReadOnly});
    c.Published("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
    c.Event("OnClose", &TOpenDialog::OnClose);
    c.Event("OnShow", &TOpenDialog::OnShow);
}

KV_REFLECT(TSaveDialog) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
