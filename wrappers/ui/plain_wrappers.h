#pragma once
// Platform controls and components under the system's own class names,
// for scripts and for the system's own form designs. They add the free
// tags, and the two skinned ones a stored-only tag and focus control.
//
// The skinned button, label, panel, check box and image of the component
// pack are the platform's own controls here: their behaviour is the same,
// and a design that sets only the members below reads the same.

#include "platform/packs/ux_html_text.h"
#include "platform/packs/ux_memo.h"
#include "platform/packs/ux_qr_code.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "platform/ui/web_media/media_player.h"
#include "platform/ui/web_media/web_browser.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TKvOrButton : public TButton {
    KV_OBJECT(TKvOrButton, TButton)
public:
    explicit TKvOrButton(TComponent* AOwner) : TButton(AOwner) {}
    const QString& RzTag() const { return FRzTag; }
    void SetRzTag(const QString& value) { FRzTag = value; }

private:
    QString FRzTag;

public:
    KV_WRAPPER_TAGS
};

class TKvOrLabel : public TLabel {
    KV_OBJECT(TKvOrLabel, TLabel)
public:
    explicit TKvOrLabel(TComponent* AOwner) : TLabel(AOwner) {}
    // Stored only: the focus does not follow it.
    TControl* RzFocusControl() const { return fRzFocusControl; }
    void SetRzFocusControl(TControl* value) { fRzFocusControl = value; }

private:
    TObjectRef<TControl> fRzFocusControl;

public:
    KV_WRAPPER_TAGS
};

// The web page and the QR code have no tags.
class TKvWebBrowser : public TWebBrowser {
    KV_OBJECT(TKvWebBrowser, TWebBrowser)
public:
    explicit TKvWebBrowser(TComponent* AOwner) : TWebBrowser(AOwner) {}
};

class TKvQRCodeGenerator : public TUxQRCodeGenerator {
    KV_OBJECT(TKvQRCodeGenerator, TUxQRCodeGenerator)
public:
    explicit TKvQRCodeGenerator(TComponent* AOwner) : TUxQRCodeGenerator(AOwner) {}
};

// The wrappers that add nothing but the tags.
#define KV_PLAIN_WRAPPER(Name, Base)                                                                         \
    class Name : public Base {                                                                               \
        KV_OBJECT(Name, Base)                                                                                \
    public:                                                                                                  \
        explicit Name(TComponent* AOwner) : Base(AOwner) {}                                                  \
        KV_WRAPPER_TAGS                                                                                      \
    };

KV_PLAIN_WRAPPER(TKvSyntaxMemo, TUxMemo)
KV_PLAIN_WRAPPER(TKvExpander, TExpander)
KV_PLAIN_WRAPPER(TKvRadioButton, TRadioButton)
KV_PLAIN_WRAPPER(TKvCheckBox, TCheckBox)
KV_PLAIN_WRAPPER(TKvRecTangle, TRectangle)
KV_PLAIN_WRAPPER(TKvCircle, TCircle)
KV_PLAIN_WRAPPER(TKvImage, TImage)
KV_PLAIN_WRAPPER(TKvTimer, TTimer)
KV_PLAIN_WRAPPER(TKvBitMapListAnimation, TBitmapListAnimation)
KV_PLAIN_WRAPPER(TKvOrPanel, TPanel)
KV_PLAIN_WRAPPER(TKvOrCheckBox, TCheckBox)
KV_PLAIN_WRAPPER(TKvOrImage, TImage)
KV_PLAIN_WRAPPER(TKvVertScrollBox, TVertScrollBox)
KV_PLAIN_WRAPPER(TKvHorzScrollBox, THorzScrollBox)
KV_PLAIN_WRAPPER(TKVFramedScrollBox, TFramedScrollBox)
KV_PLAIN_WRAPPER(TKvHTMLText, TUxHTMLText)
KV_PLAIN_WRAPPER(TKvMediaPlayer, TMediaPlayer)

#undef KV_PLAIN_WRAPPER

// The classes of this file, for the registries.
const std::vector<TClass>& PlainWrapperClasses();

class TKvStringList : public TStringList {
    KV_OBJECT(TKvStringList, TStringList)
public:
    TKvStringList() = default;
    KV_WRAPPER_TAGS
};

} // namespace kv
