#pragma once
// One project unit as the designer holds it, and the callbacks through
// which the designer hands units back to its host.
//
// A unit is a code unit (Kind 1: one code record) or a form unit (Kind 2: a
// code record and a design record named Name + ".dfm"). The record is a
// value: the facade's list and the window copy it in and out. The controls
// it points to belong to the designer window; they are empty until the
// window made them.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class TStringList;
class TUxMemo;
class TForm;

// The module of the main script and of the further units.
inline constexpr char kFFMMainModule[] = "PROJECT.SCRIPT";
inline constexpr char kFFMUnitModule[] = "PROJECT.SCRIPT.UNIT";

struct rFFM_File {
    bool IsOpen = false;
    QString ModName;
    QString ValStr; // the code record's unit kind as read ("NXLibrary", "NXFormCode")
    QString Guid_Cod;
    QString Guid_Des;
    QString Name;
    std::uint8_t Kind = 1; // 1 code only, 2 form unit
    QStringList Content_Cod;
    QStringList Content_Des;
    TUxMemo* CodCtrl = nullptr; // the code editor
    TUxMemo* DfmCtrl = nullptr; // the read-only form-text view
    TForm* DesCtrl = nullptr;   // the live design form
    TStringList* Events = nullptr; // "Owner.Event = Handler" lines
    std::int32_t LastMode = 0;  // 0 code, 1 design, 2 design code
};

using arFFM_File = std::vector<rFFM_File>;

using mFFM_Notify = std::function<void()>;
using mFFM_NotifyW = std::function<void(const rFFM_File& AFile)>;
// A fresh record GUID for a unit or record name and its kind text.
using mFFM_GetGuid = std::function<QString(const QString& AName, const QString& AKind)>;

} // namespace kv
