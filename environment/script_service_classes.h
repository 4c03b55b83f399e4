#pragma once
// Small service classes for scripts beside the application object: the
// word service for games, the device manager (which does nothing on the
// desktop), the clipboard utility ("kvUtils") and the list-view panel
// numbers ("kvProLVObjects").

#include "platform/rtl/object.h"
#include "platform/rtl/object_ref.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace kv {

class TStringList;

class TkvGameEngine : public TObject {
    KV_OBJECT(TkvGameEngine, TObject)
public:
    // {"Word":...,"MeanText":...} of the current record of the cloud's game
    // data for the command and data (written escaped), or "" when the reply
    // has no "Word" field or there is no reply.
    QString WordService(const QString& kvCommand, const QString& kvData);
};

class TkvDeviceManager : public TObject {
    KV_OBJECT(TkvDeviceManager, TObject)
public:
    ~TkvDeviceManager() override;

    // Made on first use, empty on the desktop, and freed with the object; a
    // list a script puts here stays the script's.
    TOwnedRef<TStringList> ContactsList;
    QString CallOnAfterListProcName;

    void Vibrate(std::int32_t VibrationTimeInMs) {}
    QString BatteryStatus() { return QString(); }
    // Keeps the routine name; no contact is read and the routine never runs here.
    void GetAddressBookContacts(const QString& OnAfterListProc);
    void SetAddressBookContact(const QString& AName, const QString& ASurName, const QString& APhoneNumber) {}
};

class TKvUtils : public TObject {
    KV_OBJECT(TKvUtils, TObject)
public:
    // The text as given, when it is not blank and there is a clipboard.
    void SaveToClipBoard(const QString& strData);
};

// The item positions of the Pro list view's item design.
class TkvProLVPanelObject : public TObject {
    KV_OBJECT(TkvProLVPanelObject, TObject)
public:
    std::int32_t kvCaption = 0;
    std::int32_t kvText = 1;
    std::int32_t kvText1 = 2;
    std::int32_t kvText2 = 3;
    std::int32_t kvText3 = 4;
    std::int32_t kvText4 = 5;
    std::int32_t kvText5 = 6;
    std::int32_t kvText6 = 7;
    std::int32_t kvImage1 = 8;
    std::int32_t kvImage2 = 9;
    std::int32_t kvRecord_GUID = 10;
};

} // namespace kv
