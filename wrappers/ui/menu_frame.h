#pragma once
// TKvMenuFrame: a side menu that slides in over a dimmed backdrop. The
// frame holds the backdrop (RecBlankSpace, black at 0.7, closing the menu
// when clicked) and the bar (MenuBar, 170 wide, azure) on the chosen side;
// scripts put the menu's content into the bar's VertScrollBox. Show slides
// the bar in from outside the frame, CloseMenuBar slides it out, and the
// frame hides once a closing slide has ended.
//
// The slide is menuAnimation, a 0.1 s float animation of the bar's
// "Position.X". Its start and stop follow from the side, the direction and
// the widths (W the frame's, B the bar's): on the right W + B + 30 to
// W - B when opening and back when closing; on the left -(B + 30) to 0 and
// back. While it runs, the bar stays where the animation put it, though
// it is aligned to its side.

#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TFloatAnimation;
class TKvRecTangle;
class TKvVertScrollBox;

enum TKvMenuPosition : std::uint8_t { kvRight, kvLeft };
const TTypeInfo* KvTypeInfo(const TKvMenuPosition*);

class TKvMenuFrame : public TKvLayout {
    KV_OBJECT(TKvMenuFrame, TKvLayout)
public:
    explicit TKvMenuFrame(TComponent* AOwner);

    TKvMenuPosition KvMenuPosition() const { return FMenuPosition; }
    // Stores the side and sets the slide up for it.
    void SetMenuPosition(TKvMenuPosition value);
    // Makes the frame visible and slides the bar in.
    void Show();
    // Slides the bar out; the frame hides at the end.
    void CloseMenuBar();
    // Content goes into VertScrollBox; this adds nothing.
    void AddNewObjectToMenu(TComponent* xObject);
    void MenuAnimationFinished(TObject* Sender);
    // Where the bar starts its next slide.
    double MenuStartPosition() const { return FMenuStartPosition; }
    bool IsOpening() const { return isOpening; }

    TKvRecTangle* RecBlankSpace = nullptr;
    TKvRecTangle* MenuBar = nullptr;
    TKvVertScrollBox* VertScrollBox = nullptr;
    TFloatAnimation* menuAnimation = nullptr;

protected:
    void DoRealign() override;
    // A part a script freed is let go of: the menu goes on without it.
    void Notification(TComponent* component, TOperation operation) override;

private:
    void UpdateMenuGeometry();
    void BlankSpaceClick(TObject* Sender);
    bool isOpening = true;
    double FMenuStartPosition = 0;
    TKvMenuPosition FMenuPosition = kvRight;

public:
    KV_WRAPPER_TAGS
};

// The classes of this file, for the registries.
const std::vector<TClass>& MenuFrameClasses();

} // namespace kv
