#pragma once
// The object behind a script's text-file variable.

#include "platform/rtl/object.h"
#include "platform/rtl/text_file.h"

#include <QString>

namespace kv {

class TsxSystemLibrary;

class TFileClass : public TObject {
    KV_OBJECT(TFileClass, TObject)
public:
    TFileClass() = default;
    // Assigns the name; EInOutError "Invalid filename" for one longer than
    // 259 characters. The library, when given, keeps the file until the
    // file or the library is freed.
    explicit TFileClass(const QString& AFileName, TsxSystemLibrary* library = nullptr);
    // Closes the file when it is open.
    ~TFileClass() override;

    TTextRec FTextFile;

private:
    TsxSystemLibrary* FLibrary = nullptr;
};

} // namespace kv
