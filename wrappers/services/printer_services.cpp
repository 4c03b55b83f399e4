/*
 * Lets a script print through one shared platform printer. PrepareDoc installs a callback on it
 * and BeginDoc starts the document; the callback later runs the named script routine and closes
 * the document. It may still be installed when the object is gone, so it reaches the object only
 * through a shared cell that the destructor clears. The job settings can also be saved and loaded
 * as JSON.
 */
#include "wrappers/services/printer_services.h"

#include "engine/script.h"
#include "engine/script_info.h"
#include "engine/scripter.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"
#include "wrappers/services/service_settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv {

namespace {

TUxPrinter* SharedPrinter() {
    TUxPrinter* printer = TUxPrinter::Shared();
    printer->PdfFile = PrintPdfFile();
    return printer;
}

// Runs the routine of that name in the active scripter's current script.
void RunDrawRoutine(const QString& name) {
    // A missing link, or a script without that routine, ends this quietly; the callback still
    // closes the document.
    TKvaApp* app = AppObject();
    NXOScripter* scripter = app ? app->FActiveScripter : nullptr;
    TsxScript* script = scripter ? scripter->CurrentScript() : nullptr;
    if (!script || !UnitHasRoutine(script, name)) return;
    script->VirtualMachine()->ExecuteSubroutine(name);
}

} // namespace

// FSelf is a cell that holds this object's address. The page size is read once, here, and BeginDoc
// does not refresh it after selecting another printer.
TkvPrinterServices::TkvPrinterServices() : FSelf(std::make_shared<TkvPrinterServices*>(this)) {
    const QSizeF page = SharedPrinter()->PageSize();
    kvPageWidth = float(page.width());
    kvPageHeight = float(page.height());
}

// A callback in progress may hold a share of the cell, so letting go of FSelf would not be enough;
// the null tells it that the object is gone.
TkvPrinterServices::~TkvPrinterServices() {
    *FSelf = nullptr;
}

void TkvPrinterServices::PrepareDoc() {
    // Captured weakly, so the callback left on the printer does not keep the cell alive.
    std::weak_ptr<TkvPrinterServices*> self = FSelf;
    SharedPrinter()->SetOnDrawContent([self] {
        TUxPrinter* printer = TUxPrinter::Shared();
        const auto alive = self.lock();
        if (alive && *alive) {
            // Copied before the routine runs, because the script may change the property or free
            // this object meanwhile; nothing below touches the object again.
            const QString name = (*alive)->OnDrawContentProc;
            try {
                RunDrawRoutine(name);
            } catch (...) {
                // A failing routine must still close the document before the error travels on.
                printer->EndDoc();
                throw;
            }
        }
        // Reached after a normal run and also when the object is gone, so the document is ended
        // either way.
        printer->EndDoc();
    });
}

void TkvPrinterServices::BeginDoc() {
    TUxPrinter* printer = SharedPrinter();
    try {
        if (!kvDefaultPrinter.isEmpty()) printer->SetPrinterName(kvDefaultPrinter);
        // Cancelling the dialog is not an error: this returns before a document has begun, with no
        // message.
        if (kvShowPrinterDialog && !printer->ShowDialog()) return;
        // Without the drawing callback nothing would ever end the document.
        if (!printer->HasDrawContent()) throw Exception(QStringLiteral("PrepareDoc must come before BeginDoc."));
        printer->BeginDoc();
    } catch (const Exception& e) {
        // The error stops here, so the calling script sees a message box and no exception.
        ShowMessage(QStringLiteral("Bir hata oluştu! Hata : ") + e.Message());
        TUxPrinter::Release();
    } catch (const std::exception& e) {
        ShowMessage(QStringLiteral("Bir hata oluştu! Hata : ") + QString::fromUtf8(e.what()));
        TUxPrinter::Release();
    }
}

QString TkvPrinterServices::DrawText(std::int32_t ALeft, std::int32_t ATop, std::int32_t ARight,
                                     std::int32_t ABottom, const QString& AText, bool AWordWrapping,
                                     TUxTextAlign AHorizontalAlign, TUxTextAlign AVerticalAlign) {
    // The second point is the right and bottom edge, not a size: 10, 20, 110, 50 gives an area 100
    // wide and 30 high. kvFontSize is read at each call, so a routine can change it between texts.
    return TUxPrinter::Shared()->DrawText(QRectF(QPointF(ALeft, ATop), QPointF(ARight, ABottom)), AText,
                                          AWordWrapping, AHorizontalAlign, AVerticalAlign, kvFontSize, Qt::black);
}

QString TkvPrinterServices::ToJSON() const {
    QJsonObject o;
    o.insert(QStringLiteral("OnDrawContentProc"), OnDrawContentProc);
    o.insert(QStringLiteral("kvShowPrinterDialog"), kvShowPrinterDialog);
    o.insert(QStringLiteral("kvDefaultPrinter"), kvDefaultPrinter);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void TkvPrinterServices::FromJSON(const QString& AJSON) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AJSON.toUtf8(), &error);
    // Thrown before a field has changed, so unreadable text leaves the settings as they were.
    if (!doc.isObject()) throw Exception(QStringLiteral("Invalid JSON: ") + error.errorString());
    const QJsonObject o = doc.object();
    // An absent key keeps the present value: {"kvShowPrinterDialog":true} changes that flag alone.
    // With a value of the wrong type, Qt's toString gives an empty string and toBool gives false.
    if (o.contains(QStringLiteral("OnDrawContentProc")))
        OnDrawContentProc = o.value(QStringLiteral("OnDrawContentProc")).toString();
    if (o.contains(QStringLiteral("kvShowPrinterDialog")))
        kvShowPrinterDialog = o.value(QStringLiteral("kvShowPrinterDialog")).toBool();
    if (o.contains(QStringLiteral("kvDefaultPrinter")))
        kvDefaultPrinter = o.value(QStringLiteral("kvDefaultPrinter")).toString();
}

void TkvPrinterServices::Log() const {
    qInfo().noquote() << ToJSON();
}

void TkvPrinterServices::SaveToJSONFile(const QString& AFileName) const {
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\".").arg(AFileName));
    f.write(ToJSON().toUtf8());
}

void TkvPrinterServices::LoadFromJSONFile(const QString& AFileName) {
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot open file \"%1\".").arg(AFileName));
    FromJSON(QString::fromUtf8(f.readAll()));
}

void TkvPrinterServices::SaveToJSONStream(TStream* AStream) const {
    const QByteArray bytes = ToJSON().toUtf8();
    // The size counts UTF-8 bytes, not characters. Neither stream method rewinds, so the caller
    // must position the stream before saving and before loading.
    AStream->Write(bytes.constData(), bytes.size());
}

void TkvPrinterServices::LoadFromJSONStream(TStream* AStream) {
    FromJSON(QString::fromUtf8(AStream->ReadAll()));
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_ENUM(TUxTextAlign, "gtaCenter", "gtaLeading", "gtaTrailing")

KV_REFLECT(TkvPrinterServices) {
    using T = TkvPrinterServices;
    c.Constructor<>("Create");
    c.Method("PrepareDoc", &T::PrepareDoc);
    c.Method("BeginDoc", &T::BeginDoc);
    c.Method("DrawText", &T::DrawText,
             {"ALeft", "ATop", "ARight", "ABottom", "AText", "AWordWrapping", "AHorizontalAlign", "AVerticalAlign"});
    c.Method("ToJSON", &T::ToJSON);
    c.Method("FromJSON", &T::FromJSON, {"AJSON"});
    c.Method("Log", &T::Log);
    c.Method("SaveToJSONFile", &T::SaveToJSONFile, {"AFileName"});
    c.Method("LoadFromJSONFile", &T::LoadFromJSONFile, {"AFileName"});
    c.Method("SaveToJSONStream", &T::SaveToJSONStream, {"AStream"});
    c.Method("LoadFromJSONStream", &T::LoadFromJSONStream, {"AStream"});
    // Assigning goes through FromJSON, so a partial object changes only the keys it has.
    c.Property("JSON", &T::JSON, &T::SetJSON);
    c.Field("kvtCenter", &T::kvtCenter);
    c.Field("kvtLeading", &T::kvtLeading);
    c.Field("kvtTrailing", &T::kvtTrailing);
    c.Field("kvPageWidth", &T::kvPageWidth);
    c.Field("kvPageHeight", &T::kvPageHeight);
    c.Field("kvFontSize", &T::kvFontSize);
    // The same three properties that ToJSON and FromJSON handle; a new one is saved only if it is
    // added to both.
    c.Published("OnDrawContentProc", &T::OnDrawContentProc, &T::OnDrawContentProc);
    c.Published("kvShowPrinterDialog", &T::kvShowPrinterDialog, &T::kvShowPrinterDialog);
    c.Published("kvDefaultPrinter", &T::kvDefaultPrinter, &T::kvDefaultPrinter);
}

} // namespace kv
