#pragma once
// What the screenshot check finds on a screen and must let pass, one line
// each: the faults that an engineer named is mending in a branch of their
// own (the lines go once it is merged: the check then says that a line
// finds nothing), and what the screen's design places so on purpose.
//
// Size is "1280x800" or "400x700", or empty for both; Check is one of the
// names in screen_check.h; Control as the check names it.

namespace kv::test {

struct TScreenFindingLine {
    const char* Screen;
    const char* Size;
    const char* Check;
    const char* Control;
    const char* Why; // the owner of a fault, or the reason of a design
};

// Faults being mended: Why names the engineer. Screen and Control may
// each be a comma-separated list, where one fault shows in several places.
inline constexpr char kListScreens[] = "list,list-pro,list-guide,list-basket,list-add";
inline constexpr TScreenFindingLine kKnownScreenFaults[] = {
    // The list template's top bar: glyphless back, sort and menu buttons.
    {kListScreens, "", "blank button", "BtnGoBack,BtnSortData,BtnFormMenu", "72b"},
    {"list,list-guide,list-basket,list-add", "", "blank button", "ImgRefresh", "72b"},
    {"list-basket", "", "blank button", "BtnPost", "72b"},
    // The list template's "+" at the top left, over the search text and the list.
    {"list-add", "", "covered", "FormListView/TSearchBox,FormListView", "72b"},
    // The thread form: its scroll area stops short of Location and the pictures.
    {"thread", "", "unreachable", "VertScrollFields", "72b"},
    // The thread form's top bar at a small width: its last buttons lie past the window.
    {"thread", "400x700", "outside", "BtnThreadDetails,BtnGoBack", "72b"},
    // The error console's back and menu buttons: nothing drawn.
    {"console", "", "blank button", "BtnGoBack,BtnFormMenu", "72b"},
    // The code-editor form's top bar at a small width: the language combo over the menu button.
    {"code-editor-form", "400x700", "covered", "BtnFormMenu", "72a"},
    // The designer's structure tree: it cannot scroll to its last items.
    {"designer", "", "unreachable", "TreeViewStructer", "72a"},
    // The designer at a small width: the right pane over the structure tree.
    {"designer", "400x700", "covered", "TreeViewStructer", "72a"},
    // The side menu's icons: empty boxes.
    {"side-menu-en,side-menu-tr", "", "blank button", "ImgLogout,ImgDeleteAccount", "72b"},
    // Found by this check, in no one's share yet: the member GUID is wider
    // than the side menu, and a long word of a basket row than the row.
    {"side-menu-en,side-menu-tr", "", "text cut", "LblUserID", "unassigned"},
    {"list-basket", "400x700", "text cut", "FormListBasket/TLabel", "unassigned"},
    // The image chooser: a large picture drawn at its natural size over both bars.
    {"image-chooser", "", "blank button",
     "ImgCloseFrame,ImgOkay,ImgSelectFromGallery,ImgCaptureFromCamera,BtnDeleteRecord", "72a"},
};

// Placed so by the screen's design: Why says how.
inline constexpr TScreenFindingLine kPlacedSo[] = {
    {"designer", "", "covered", "Label1",
     "the waiting text lies under the views and shows only while none does"},
};

} // namespace kv::test
