#pragma once
// The "General" library: the routines every script has without a uses
// clause (texts, numbers and dates, formats, variant arrays, simple
// mathematics, dialogs, exception details, text files, host objects).

#include "engine/script_library.h"

#include <QString>
#include <vector>

namespace kv {

class TFileClass;

class TsxSystemLibrary : public TsxScripterLibrary {
    KV_OBJECT(TsxSystemLibrary, TsxScripterLibrary)
public:
    explicit TsxSystemLibrary(TsxCustomScripter* AScripter = nullptr) : TsxScripterLibrary(AScripter) {}
    // Frees the text files its scripts opened, closing them first.
    ~TsxSystemLibrary() override;

    static QString ClassLibraryName() { return QStringLiteral("General"); }
    QString LibraryName() const override { return ClassLibraryName(); }
    void Init() override;
    // The scripts' text files are flushed and closed when the last
    // execution of the scripter ends.
    void ExecutionEnded() override;

    // The text files made by AssignFile that are still alive.
    const std::vector<TFileClass*>& Files() const { return FFiles; }
    void AddFile(TFileClass* file);
    void RemoveFile(TFileClass* file);

private:
    std::vector<TFileClass*> FFiles;
};

} // namespace kv
