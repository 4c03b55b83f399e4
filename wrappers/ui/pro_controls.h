#pragma once
// The scripts' Pro controls on the skin kit: edit, search edit, date edit,
// label, panel, button and image. Each carries its style record
// (kvProSettings, pro_settings.h), filled from its material when it is
// made, and free tags. The edit filters what may be typed by its field
// type; the search edit has a square search picture at its right end; the
// image shows pictures by address (pro_pictures.h).

#include "platform/packs/skin_controls.h"
#include "platform/rtl/object_ref.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/pro_settings.h"
#include "wrappers/ui/wrapper_tags.h"

#include <memory>

namespace kv {

class TKvProListView;

// The members every Pro control shares: the record slot and its property.
class TKvProStyled {
public:
    virtual ~TKvProStyled() = default;
    TKVProSettings* kvProSettings() const { return FSettings.Get(); }
    // Stores the reference; nothing is copied.
    void SetkvProSettingsRef(TKVProSettings* value) { FSettings.Set(value); }
    // The apply rule with the control's own steps.
    virtual void SetkvProSettings(TKVProSettings* AProSettings) = 0;

protected:
    // The control's own record, with the snapshot of its parts.
    void MakeOwnSettings(TPersistent* owner, const TProStyleTarget& target, TProStyleParts parts);

private:
    TProSettingsSlot FSettings;
};

class TKvProImage : public TSkinFMXImage, public TKvProStyled {
    KV_OBJECT(TKvProImage, TSkinFMXImage)
public:
    explicit TKvProImage(TComponent* AOwner);
    const QString& PictureSourcePath() const { return FPictureSourcePath; }
    void SetPictureSourcePath(const QString& value) { FPictureSourcePath = value; }
    // Shows the picture at the address: from the picture folder, downloaded
    // into it when missing; with no project open the kit fetches it.
    void kvSetImage(const QString& ImgUrl);
    void SetkvProSettings(TKVProSettings* AProSettings) override;

private:
    TProStyleTarget Target();
    QString FPictureSourcePath;

public:
    KV_WRAPPER_TAGS
};

class TKvProEdit : public TSkinFMXEdit, public TKvProStyled {
    KV_OBJECT(TKvProEdit, TSkinFMXEdit)
public:
    explicit TKvProEdit(TComponent* AOwner);
    ~TKvProEdit() override;

    TTypeOfField KvTypeOfField() const { return fkvTypeOfField; }
    void SetKvTypeOfField(TTypeOfField value);
    TControl* KvGuideButton() const { return fKvGuideButton; }
    void SetKvGuideButton(TControl* value) { fKvGuideButton = value; }
    // The last values written; writing moves the edit.
    int Left() const { return FLeft; }
    void SetLeft(int Value);
    int Top() const { return FTop; }
    void SetTop(int Value);
    void kvSetPosition(int PosLeft, int PosTop);

    // Empty for texts; empty, "0" or no number for numbers; false for the
    // other types.
    bool IsNull() const;
    // The trimmed text as a number (the application's decimal separator);
    // 0 for "", "+", "-", "INF" and what does not convert.
    double GetAsFloat() const;

    TTextSettings* kvTextSettings() const { return FkvTextSettings.get(); }
    void SetkvTextSettings(TTextSettings* ATextSettings);
    void SetkvProSettings(TKVProSettings* AProSettings) override;

protected:
    // The construction settings a search edit repeats.
    void EditLook(const QString& prompt);
    TProStyleTarget Target();

private:
    TTypeOfField fkvTypeOfField = taString;
    TObjectRef<TControl> fKvGuideButton;
    int FLeft = 0;
    int FTop = 0;
    std::unique_ptr<TTextSettings> FkvTextSettings;

public:
    KV_WRAPPER_TAGS
};

class TKvProSearchEdit : public TKvProEdit {
    KV_OBJECT(TKvProSearchEdit, TKvProEdit)
public:
    explicit TKvProSearchEdit(TComponent* AOwner);
    bool kvBarcodeReader() const { return FkvBarcodeReader; }
    // True shows the barcode picture; False leaves the picture as it is.
    void SetkvBarcodeReader(bool value);

    TKvProImage* SearchIcon = nullptr;
    TObjectRef<TKvProListView> TargetListView;
    KV_WRAPPER_TAGS

protected:
    void Resize() override;

private:
    bool FkvBarcodeReader = false;
};

// The two search edit pictures, drawn in code.
const TBitmap& SearchPicture();
const TBitmap& BarcodePicture();

class TKvProDateEdit : public TSkinFMXDateEdit, public TKvProStyled {
    KV_OBJECT(TKvProDateEdit, TSkinFMXDateEdit)
public:
    explicit TKvProDateEdit(TComponent* AOwner);
    QString DateStr() const { return GetDateStr(); }
    QString GetDateStr() const;
    void SetkvProSettings(TKVProSettings* AProSettings) override;

    KV_WRAPPER_TAGS
};

class TKvProLabel : public TSkinFMXLabel, public TKvProStyled {
    KV_OBJECT(TKvProLabel, TSkinFMXLabel)
public:
    explicit TKvProLabel(TComponent* AOwner);
    TControl* RzFocusControl() const { return fRzFocusControl; }
    void SetRzFocusControl(TControl* value) { fRzFocusControl = value; }
    void SetkvProSettings(TKVProSettings* AProSettings) override;

private:
    TObjectRef<TControl> fRzFocusControl;

public:
    KV_WRAPPER_TAGS
};

class TKvProPanel : public TSkinFMXPanel, public TKvProStyled {
    KV_OBJECT(TKvProPanel, TSkinFMXPanel)
public:
    explicit TKvProPanel(TComponent* AOwner);
    void SetkvProSettings(TKVProSettings* AProSettings) override;

    KV_WRAPPER_TAGS
};

class TKvProButton : public TSkinFMXButton, public TKvProStyled {
    KV_OBJECT(TKvProButton, TSkinFMXButton)
public:
    explicit TKvProButton(TComponent* AOwner);
    ~TKvProButton() override;
    const QString& PictureSourcePath() const { return FPictureSourcePath; }
    void SetPictureSourcePath(const QString& value) { FPictureSourcePath = value; }
    TTextSettings* kvTextSettings() const { return FkvTextSettings.get(); }
    void SetkvTextSettings(TTextSettings* ATextSettings);
    void SetkvProSettings(TKVProSettings* AProSettings) override;

private:
    TProStyleTarget Target();
    QString FPictureSourcePath;
    std::unique_ptr<TTextSettings> FkvTextSettings;

public:
    KV_WRAPPER_TAGS
};

// Loads the picture at url into a kit picture through the folder (with
// the ring), as the button's and the image's records do.
void LoadProPicture(const QString& folder, const QString& url, TSkinPicture* picture);

// The classes of this file, for the registries.
const std::vector<TClass>& ProControlClasses();

} // namespace kv
