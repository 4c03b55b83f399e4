#pragma once
// What the screenshot check finds on a screen and must let pass, one line
// each: the faults still open (a line goes once its fault is mended: the
// check then says that it finds nothing), and what the screen's design
// places so on purpose.
//
// Size is "1280x800" or "400x700", or empty for both; Check is one of the
// names in screen_check.h; Control as the check names it.

namespace kv::test {

struct TScreenFindingLine {
    const char* Screen;
    const char* Size;
    const char* Check;
    const char* Control;
    const char* Why; // "open" for a fault, or the reason of a design
};

// Faults still open: Why says "open". Screen and Control may
// each be a comma-separated list, where one fault shows in several places.
inline constexpr TScreenFindingLine kKnownScreenFaults[] = {
    // The member GUID is wider than the side menu, and a long word of a
    // basket row than the row.
    {"side-menu-en,side-menu-tr", "", "text cut", "LblUserID", "open"},
    {"list-basket", "400x700", "text cut", "FormListBasket/TLabel", "open"},
    // The thread form's top bar at a small width: its last buttons lie past
    // the window.
    {"thread", "400x700", "outside", "BtnThreadDetails,BtnGoBack", "open"},
    // At a small width: the code-editor form's Clear All over its menu
    // button, the designer's right pane over the structure tree.
    {"code-editor-form", "400x700", "covered", "BtnFormMenu", "open"},
    {"designer", "400x700", "covered", "TreeViewStructer", "open"},
};

// Placed so by the screen's design: Why says how.
inline constexpr TScreenFindingLine kPlacedSo[] = {
    {"list-add", "", "covered", "FormListView",
     "the add button floats over the list's bottom right corner, as a list's add button does"},
    {"designer", "", "covered", "Label1",
     "the waiting text lies under the views and shows only while none does"},
};

} // namespace kv::test
