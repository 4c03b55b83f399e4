#pragma once
// TkvPrinterServices: printing for scripts on the shared printer. A script
// names its drawing routine (OnDrawContentProc), calls PrepareDoc, then
// BeginDoc; the printer opens the page and runs the routine in the active
// scripter, which draws with DrawText; the document ends after it. Errors
// show "Bir hata oluştu! Hata : <message>" and release the shared printer.

#include "platform/packs/ux_printer.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection_types.h"
#include "platform/rtl/streams.h"

#include <memory>

namespace kv {

class TkvPrinterServices : public TObject {
    KV_OBJECT(TkvPrinterServices, TObject)
public:
    TkvPrinterServices();
    ~TkvPrinterServices() override;

    void PrepareDoc();
    void BeginDoc();
    QString DrawText(std::int32_t ALeft, std::int32_t ATop, std::int32_t ARight, std::int32_t ABottom,
                     const QString& AText, bool AWordWrapping, TUxTextAlign AHorizontalAlign,
                     TUxTextAlign AVerticalAlign);

    // The published properties as a JSON object, and back.
    QString ToJSON() const;
    void FromJSON(const QString& AJSON);
    QString JSON() const { return ToJSON(); }
    void SetJSON(const QString& value) { FromJSON(value); }
    void Log() const;
    void SaveToJSONFile(const QString& AFileName) const;
    void LoadFromJSONFile(const QString& AFileName);
    void SaveToJSONStream(TStream* AStream) const;
    void LoadFromJSONStream(TStream* AStream);

    QString OnDrawContentProc;
    std::uint8_t kvtCenter = gtaCenter;
    std::uint8_t kvtLeading = gtaLeading;
    std::uint8_t kvtTrailing = gtaTrailing;
    float kvPageWidth = 0;
    float kvPageHeight = 0;
    float kvFontSize = 12;
    bool kvShowPrinterDialog = false;
    QString kvDefaultPrinter;

private:
    // The callback on the shared printer outlives nothing: it checks this.
    std::shared_ptr<TkvPrinterServices*> FSelf;
};

const TTypeInfo* KvTypeInfo(const TUxTextAlign*);

} // namespace kv
