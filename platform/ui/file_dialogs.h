/*
 * Declares a component that carries a file dialog's settings from one run to the next, and a save
 * variant that differs in its Execute. The setters only store their value; Execute reads the
 * stored values and replaces some of them when a file is accepted.
 */
#pragma once
// TOpenDialog and TSaveDialog: Execute shows the file dialog of the dialog
// provider (dialogs.h) and keeps what was chosen. Filter in the platform's
// notation: "Pictures|*.jpg;*.jpeg|Bitmaps|*.bmp".

#include "platform/rtl/reflection_values.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/fmx_object.h"

#include <memory>

namespace kv {

// The name list in file_dialogs.cpp follows this order, so a member added or moved here needs the
// same change there.
enum TOpenOption : std::uint8_t {
    ofReadOnly,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofNoChangeDir,
    ofShowHelp,
    ofNoValidate,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
};
using TOpenOptions = TSet<TOpenOption, 2>;
const TTypeInfo* KvTypeInfo(const TOpenOption*);
const TTypeInfo* KvTypeInfo(const TOpenOptions*);

class TOpenDialog : public TFmxObject {
    KV_OBJECT(TOpenDialog, TFmxObject)
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;

    // Whether a file was chosen (FileName and Files then hold it).
    virtual bool Execute();

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    // The list belongs to the dialog and dies with it. Each accepted run clears and refills this
    // same list, so copy the names to keep them longer.
    TStrings* Files() const { return FFiles.get(); }
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& value) { FFilter = value; }
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    const QString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& value) { FInitialDir = value; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    const QString& DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& value) { FDefaultExt = value; }
    TOpenOptions Options() const { return FOptions; }
    void SetOptions(TOpenOptions value) { FOptions = value; }

    // Run calls both events around the question to the provider; OnClose comes after a cancel too.
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // Shared by both Execute versions; true asks for a save dialog. The result is what Execute
    // returns.
    bool Run(bool save);

private:
    QString FFileName;
    std::unique_ptr<TStringList> FFiles;
    QString FFilter;
    // This value and the initial ofHideReadOnly of FOptions are repeated as reflected defaults in
    // file_dialogs.cpp; change both places together.
    int FFilterIndex = 1;
    QString FInitialDir;
    QString FTitle;
    QString FDefaultExt;
    TOpenOptions FOptions{ofHideReadOnly};
};

class TSaveDialog : public TOpenDialog {
    KV_OBJECT(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
    bool Execute() override;
};

} // namespace kv
