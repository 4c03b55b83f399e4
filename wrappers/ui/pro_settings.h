#pragma once
// TKVProSettings: the one record a script styles any Pro control with.
// A control fills its own record from its material when it is made (the
// snapshot), so the record starts as a true description of the control;
// SetkvProSettings writes every value of a record that differs from the
// material into the material (the apply rule), and may write IsTransparent,
// IsFill and IsRound back into the record.
//
// Records are shared by counting: the control that made a record and every
// control it is written into hold it, and the last of them frees it, so a
// record given to another control outlives its maker. A record a script
// made itself (Create with no control) stays the script's.

#include "platform/packs/skin_material.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/font.h"

#include <functional>

namespace kv {

class TSkinFMXLabel;
class TSkinFMXListView;

enum TkvFontAlign : std::uint8_t { salLeading, salCenter, salTrailing };
enum TKVListViewType : std::uint8_t { lvtList, lvtIcon, lvtWaterfall };
const TTypeInfo* KvTypeInfo(const TkvFontAlign*);
const TTypeInfo* KvTypeInfo(const TKVListViewType*);

class TKVProSettings : public TPersistent {
    KV_OBJECT(TKVProSettings, TPersistent)
public:
    explicit TKVProSettings(TPersistent* AOwner = nullptr);
    ~TKVProSettings() override;

    TTextSettings* TextSettings() const { return FTextSettings; }
    void SetTextSettings(TTextSettings* value) { FTextSettings->Assign(value); }
    TPersistent* Owner() const { return FOwner; }

    TAlphaColor FontColor = TAlphaColors::Black;
    QString FontName = QStringLiteral("Segoe UI");
    double FontSize = 12;
    TkvFontAlign FontVertAlign = salCenter;
    TkvFontAlign FontHorzAlign = salCenter;
    TAlphaColor BackgroundColor = TAlphaColors::White;
    TAlphaColor BorderColor = TAlphaColors::Black;
    bool IsTransparent = true;
    bool IsFill = false;
    double RoundHeight = 6;
    double RoundWidth = 6;
    bool IsRound = false;
    double BorderWidth = 0;
    bool PictureAutoFit = false;
    bool PictureStretch = false;
    QString PictureSource;
    bool AutoSize = false;
    bool WordWrap = false;
    double ItemSpace = 0;
    double ItemHeight = 60;
    double ItemWidth = 60;
    int ColCount = -1;
    TKVListViewType ViewType = lvtIcon;

    // The holders' count (see the header comment).
    void AddHolder() { ++FHolders; }
    // Frees the record when a control made it and nobody holds it now.
    static void ReleaseHolder(TKVProSettings* record);
    // A control's own record, freed by its last holder.
    void MarkMadeByControl() { FMadeByControl = true; }

private:
    TPersistent* FOwner;
    TTextSettings* FTextSettings;
    int FHolders = 0;
    bool FMadeByControl = false;
};

// What of a control the snapshot reads and the apply rule writes.
enum class TProStylePart : std::uint8_t {
    Text,    // font colour, style, name, size and the two alignments
    Box,     // background rectangle and transparency
    Picture, // picture fitting
    Sizing,  // a label's AutoSize and word wrap
    Source,  // PictureSource, loaded on every apply
    List,    // list geometry and view type
};
using TProStyleParts = TSet<TProStylePart, 1>;
// The style parts of a control that is only a box (panels, lists).
inline const TProStyleParts kBoxParts{TProStylePart::Box};

struct TProStyleTarget {
    TSkinMaterial* Material = nullptr;
    // The framework text settings of the edit kinds, set with the material.
    TTextSettings* FrameworkText = nullptr;
    TSkinFMXLabel* Label = nullptr;
    TSkinFMXListView* List = nullptr;
    // Loads a PictureSource into the control's picture.
    std::function<void(const QString& source)> LoadPicture;
};

void SnapshotProSettings(TKVProSettings& record, const TProStyleTarget& target, TProStyleParts parts);
void ApplyProSettings(TKVProSettings& record, const TProStyleTarget& target, TProStyleParts parts);

// The record slot of a Pro control: its own record made at construction,
// or one written into it; holders counted as above.
class TProSettingsSlot {
public:
    TProSettingsSlot() = default;
    ~TProSettingsSlot() { Set(nullptr); }
    TProSettingsSlot(const TProSettingsSlot&) = delete;
    TProSettingsSlot& operator=(const TProSettingsSlot&) = delete;
    TKVProSettings* Get() const { return FRecord; }
    void Set(TKVProSettings* record);

private:
    // A record a script made and freed reads nil.
    TObjectRef<TKVProSettings> FRecord;
};

} // namespace kv
