#pragma once
// Actions: a command with a text that controls and code run by name. An
// action list holds a form's actions; each action is a component of the
// form, so the form frees it. Besides the plain action there are two
// standard ones:
//
//  - the share sheet's, which offers its Bitmap to the user. Linux has no
//    system share sheet: the save dialog offers to store the picture as a
//    PNG file. OnBeforeExecute runs first, so a handler can put the picture
//    in place.
//  - the camera's, which takes a photo with the machine's first camera and
//    hands it to OnDidFinishTaking. Without a camera nothing is taken and
//    the user is told so. The pictures come from the picture source of
//    camera_capture.h: the camera in the program, one of its own in a test.

#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/rtl/reflection_types.h"

#include <QImage>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TBitmap;
class TCustomActionList;

class TContainedAction : public TComponent {
    KV_OBJECT(TContainedAction, TComponent)
public:
    explicit TContainedAction(TComponent* AOwner);
    ~TContainedAction() override;

    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* value);
    const QString& Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    // Runs the action when it is enabled; whether it ran.
    virtual bool Execute();
    // The same with a notify event's signature, for a control's click.
    void ExecuteFrom(TObject* Sender);

    TNotifyEvent OnExecute;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    QString FText;
    bool FEnabled = true;
    bool FVisible = true;
};

class TAction : public TContainedAction {
    KV_OBJECT(TAction, TContainedAction)
public:
    explicit TAction(TComponent* AOwner) : TContainedAction(AOwner) {}
};

class TCustomActionList : public TComponent {
    KV_OBJECT(TCustomActionList, TComponent)
public:
    explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
    ~TCustomActionList() override;
    int ActionCount() const { return int(FActions.size()); }
    TContainedAction* Actions(int index) const;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
};

class TActionList : public TCustomActionList {
    KV_OBJECT(TActionList, TCustomActionList)
public:
    explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

class TShowShareSheetAction : public TContainedAction {
    KV_OBJECT(TShowShareSheetAction, TContainedAction)
public:
    explicit TShowShareSheetAction(TComponent* AOwner);
    ~TShowShareSheetAction() override;
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* value);
    const QString& TextMessage() const { return FTextMessage; }
    void SetTextMessage(const QString& value) { FTextMessage = value; }
    // OnBeforeExecute, OnExecute, then the save dialog for a picture that
    // is not empty.
    bool Execute() override;

    TNotifyEvent OnBeforeExecute;

private:
    std::unique_ptr<TBitmap> FBitmap;
    QString FTextMessage;
};

using TDidFinishTakingEvent = Event<void(TBitmap* Image)>;
const TTypeInfo* KvTypeInfo(const TDidFinishTakingEvent*);

class TTakePhotoFromCameraAction : public TContainedAction {
    KV_OBJECT(TTakePhotoFromCameraAction, TContainedAction)
public:
    explicit TTakePhotoFromCameraAction(TComponent* AOwner) : TContainedAction(AOwner) {}
    // OnExecute, then the photo from the picture source (camera_capture.h):
    // to OnDidFinishTaking, or the source's message.
    bool Execute() override;

    TDidFinishTakingEvent OnDidFinishTaking;

private:
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace kv
