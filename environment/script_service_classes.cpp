/*
 * Implements the service objects that scripts call and describes their members to the reflection
 * layer. A script's call arrives by name through the KV_REFLECT tables at the end and lands in the
 * methods above them. Those pass the work on: word lookups to the installed cloud service,
 * clipboard text to the platform's clipboard service. The panel object has fields only, which
 * scripts read and write directly.
 */
#include "environment/script_service_classes.h"

#include "environment/script_cloud.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/platform_services.h"

namespace kv {

QString TkvGameEngine::WordService(const QString& kvCommand, const QString& kvData) {
    // The returned dataset belongs to the caller, so the unique_ptr frees it on every way out.
    // With no service installed ScriptCloud() raises instead, and the exception reaches the
    // caller.
    std::unique_ptr<TKvJSONQuery> data(ScriptCloud().GetGameEngineData(kvCommand, kvData));
    if (!data) return QString();
    TField* word = data->FindField(QStringLiteral("Word"));
    // Without a Word field there is no answer at all, only an empty text; a missing MeanText field
    // still gives an object. A word "a" without a meaning becomes {"Word":"a","MeanText":""}.
    if (!word) return QString();
    TField* meaning = data->FindField(QStringLiteral("MeanText"));
    TJSONWriter w;
    w.BeginObject();
    w.Key(u"Word");
    w.String(word->AsString());
    w.Key(u"MeanText");
    w.String(meaning ? meaning->AsString() : QString());
    w.EndObject();
    return w.Take();
}

TkvDeviceManager::~TkvDeviceManager() = default;

void TkvDeviceManager::GetAddressBookContacts(const QString& OnAfterListProc) {
    if (!ContactsList) ContactsList.Keep(new TStringList());
    CallOnAfterListProcName = OnAfterListProc;
}

// Blank text leaves the clipboard as it was. Trimming serves only that test: " a " is copied with
// its spaces. Without a clipboard service the call does nothing.
void TKvUtils::SaveToClipBoard(const QString& strData) {
    if (strData.trimmed().isEmpty()) return;
    if (TClipboardService* clipboard = TPlatformServices::Clipboard()) clipboard->SetClipboard(Variant(strData));
}

// The quoted names are the ones scripts use: a C++ member can be renamed freely, but changing a
// string breaks the scripts that use it. Parameter names follow the order of the method's
// parameters.
KV_REFLECT(TkvGameEngine) {
    c.Constructor<>("Create");
    c.Method("WordService", &TkvGameEngine::WordService, {"kvCommand", "kvData"});
}

KV_REFLECT(TkvDeviceManager) {
    c.Constructor<>("Create");
    c.Field("ContactsList", &TkvDeviceManager::ContactsList);
    c.Field("CallOnAfterListProcName", &TkvDeviceManager::CallOnAfterListProcName);
    c.Method("Vibrate", &TkvDeviceManager::Vibrate, {"VibrationTimeInMs"});
    c.Method("BatteryStatus", &TkvDeviceManager::BatteryStatus);
    c.Method("GetAddressBookContacts", &TkvDeviceManager::GetAddressBookContacts, {"OnAfterListProc"});
    c.Method("SetAddressBookContact", &TkvDeviceManager::SetAddressBookContact,
             {"AName", "ASurName", "APhoneNumber"});
}

KV_REFLECT(TKvUtils) {
    c.Constructor<>("Create");
    c.Method("SaveToClipBoard", &TKvUtils::SaveToClipBoard, {"strData"});
}

KV_REFLECT(TkvProLVPanelObject) {
    c.Constructor<>("Create");
    c.Field("kvCaption", &TkvProLVPanelObject::kvCaption);
    c.Field("kvText", &TkvProLVPanelObject::kvText);
    c.Field("kvText1", &TkvProLVPanelObject::kvText1);
    c.Field("kvText2", &TkvProLVPanelObject::kvText2);
    c.Field("kvText3", &TkvProLVPanelObject::kvText3);
    c.Field("kvText4", &TkvProLVPanelObject::kvText4);
    c.Field("kvText5", &TkvProLVPanelObject::kvText5);
    c.Field("kvText6", &TkvProLVPanelObject::kvText6);
    c.Field("kvImage1", &TkvProLVPanelObject::kvImage1);
    c.Field("kvImage2", &TkvProLVPanelObject::kvImage2);
    c.Field("kvRecord_GUID", &TkvProLVPanelObject::kvRecord_GUID);
}

} // namespace kv
