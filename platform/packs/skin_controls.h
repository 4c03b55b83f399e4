#pragma once
// The skin kit's painted controls. Each owns its material
// (SelfOwnMaterial) and paints with it: the background rectangle unless
// the material is transparent, then its picture and its caption. The
// default materials differ per kind:
//
//   edit, date edit, memo  opaque, filled white, grey border 1, text black
//                          "Segoe UI" 12, leading, centred vertically
//   label                  transparent, text $FF333333 in the platform's
//                          default family, size 14, leading, centred
//   panel                  opaque, filled white, no border
//   button                 opaque, filled $FF1E88E5, round 4 x 4, caption
//                          white "Segoe UI" 14, centred
//   image                  transparent, picture centred
//
// A control placed in a list's item designer panel shows an item's text or
// picture through TSkinItemBindable.

#include "platform/packs/skin_material.h"
#include "platform/packs/skin_picture.h"
#include "platform/ui/control.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/memo.h"

#include <memory>
#include <vector>

namespace kv {

// The material a skinned control owns.
class TSkinMaterialOwner {
public:
    TSkinMaterialOwner() : FMaterial(std::make_unique<TSkinMaterial>()) {}
    virtual ~TSkinMaterialOwner() = default;
    TSkinMaterial* SelfOwnMaterial() const { return FMaterial.get(); }

private:
    std::unique_ptr<TSkinMaterial> FMaterial;
};

// What a list item fills into a control of its designer panel.
class TSkinItemBindable {
public:
    virtual ~TSkinItemBindable() = default;
    virtual void SetBindingText(const QString&) {}
    virtual void SetBindingPicture(const TSkinPicture*) {}
};

class TSkinFMXEdit : public TEdit, public TSkinMaterialOwner, public TSkinItemBindable {
    KV_OBJECT(TSkinFMXEdit, TEdit)
public:
    explicit TSkinFMXEdit(TComponent* owner);
    void SetBindingText(const QString& text) override { SetText(text); }

protected:
    void Paint() override;
};

class TSkinFMXDateEdit : public TDateEdit, public TSkinMaterialOwner {
    KV_OBJECT(TSkinFMXDateEdit, TDateEdit)
public:
    explicit TSkinFMXDateEdit(TComponent* owner);

protected:
    void Paint() override;
};

class TSkinFMXMemo : public TMemo, public TSkinMaterialOwner {
    KV_OBJECT(TSkinFMXMemo, TMemo)
public:
    explicit TSkinFMXMemo(TComponent* owner);
};

// The label, panel, button and image have no platform look beneath them.
class TSkinFMXControl : public TControl, public TSkinMaterialOwner {
    KV_OBJECT(TSkinFMXControl, TControl)
public:
    explicit TSkinFMXControl(TComponent* owner);

protected:
    void Paint() override;
    // Pressed, for the press effects.
    bool ShowsPressed() const { return Pressed() && IsMouseOver(); }
    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
};

class TSkinFMXLabel : public TSkinFMXControl, public TSkinItemBindable {
    KV_OBJECT(TSkinFMXLabel, TSkinFMXControl)
public:
    explicit TSkinFMXLabel(TComponent* owner);
    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    const QString& Caption() const { return FText; }
    void SetCaption(const QString& value) { SetText(value); }
    // The label's control property: takes the size of its text (the
    // height only, when it wraps).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    void SetBindingText(const QString& text) override { SetText(text); }
    void AdjustSize();

protected:
    void Paint() override;

private:
    QString FText;
    bool FAutoSize = false;
};

class TSkinFMXPanel : public TSkinFMXControl {
    KV_OBJECT(TSkinFMXPanel, TSkinFMXControl)
public:
    explicit TSkinFMXPanel(TComponent* owner);
};

class TSkinFMXButton : public TSkinFMXControl, public TSkinItemBindable {
    KV_OBJECT(TSkinFMXButton, TSkinFMXControl)
public:
    explicit TSkinFMXButton(TComponent* owner);
    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    const QString& Caption() const { return FText; }
    void SetCaption(const QString& value) { SetText(value); }
    // The picture of the normal state.
    TSkinPicture* NormalPicture() const { return FNormalPicture.get(); }
    void SetBindingText(const QString& text) override { SetText(text); }

protected:
    void Paint() override;

private:
    void PictureChanged(TObject*) { Repaint(); }
    QString FText;
    std::unique_ptr<TSkinPicture> FNormalPicture;
};

class TSkinFMXImage : public TSkinFMXControl, public TSkinItemBindable {
    KV_OBJECT(TSkinFMXImage, TSkinFMXControl)
public:
    explicit TSkinFMXImage(TComponent* owner);
    TSkinPicture* Picture() const { return FPicture.get(); }
    void SetBindingPicture(const TSkinPicture* picture) override;

protected:
    void Paint() override;

private:
    void PictureChanged(TObject*) { Repaint(); }
    std::unique_ptr<TSkinPicture> FPicture;
};

// A list of pictures, for viewers and lists to show by index.
class TSkinImageList : public TComponent {
    KV_OBJECT(TSkinImageList, TComponent)
public:
    explicit TSkinImageList(TComponent* owner);
    ~TSkinImageList() override;
    int Count() const { return int(FPictures.size()); }
    // A new empty picture at the end.
    TSkinPicture* Add();
    TSkinPicture* Items(int index) const;
    void Delete(int index);
    void Clear();
    TNotifyEvent OnChange;

private:
    void PictureChanged(TObject*) { OnChange(this); }
    std::vector<std::unique_ptr<TSkinPicture>> FPictures;
};

// Shows one picture of an image list; a click shows the next one.
class TSkinFMXImageListViewer : public TSkinFMXControl {
    KV_OBJECT(TSkinFMXImageListViewer, TSkinFMXControl)
public:
    explicit TSkinFMXImageListViewer(TComponent* owner);
    ~TSkinFMXImageListViewer() override;
    TSkinImageList* ImageList() const { return FImageList; }
    void SetImageList(TSkinImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    void Click() override;

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void ListChanged(TObject*) { Repaint(); }
    TSkinImageList* FImageList = nullptr;
    int FImageIndex = 0;
};

} // namespace kv
