// The thread form's design as form text: the top bar, the breadcrumb, the
// user actions, and the inputs top to bottom, each in a layout of its own
// with its "Lbl_" caption (so that hiding an input's layout hides its
// caption and guide button with it). The inputs' rows come from one table.

#include "business/thread_form.h"

#include "platform/packs/skin_inputs.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/class_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/skin_edit_wrapper.h"

namespace kv {

namespace {

// Count: a whole number of a measure (taFloat); Whole: a whole number alone.
enum class TInputKind { Edit, ReadOnlyEdit, Count, Whole, Decimal, Memo, DateTime, Date };

// One input of the design. Name becomes the object's name and, with "Lyt" and "Lbl_" in front, the
// names of its layout and caption, so it must match the string BindDesignedControls uses for the
// field.
struct TThreadInputRow {
    const char* Name;
    const char* Caption;
    // Its ordinal picks the input's class in InputObject, and its value picks the filter and field
    // type written there.
    TInputKind Kind;
    // The guide button's name and hint (guide inputs only).
    const char* Button = nullptr;
    // Read only when Button is set, so a row that names a button should give the hint too.
    const char* ButtonHint = nullptr;
};

// The order here is the order on screen, because ThreadFormDesign numbers the rows as it walks
// them. Thread_GUID and Thread_Total_Factor are not in the table: the first sits above the scroll
// box and the second inside the amount's layout, so ThreadFormDesign builds their rows itself.
const TThreadInputRow kInputRows[] = {
    {"Thread_Master_GUID", "Master", TInputKind::ReadOnlyEdit, "BtnMaster", "Masters"},
    {"Thread_TType_GUID", "Type", TInputKind::ReadOnlyEdit, "BtnType", "Types"},
    {"Thread_Item_GUID", "Item", TInputKind::ReadOnlyEdit, "BtnItem", "Items"},
    {"Thread_Activity_GUID", "Activity", TInputKind::ReadOnlyEdit, "BtnActivity", "Activities"},
    {"Thread_Group_GUID", "Group", TInputKind::ReadOnlyEdit, "BtnGroup", "Groups"},
    {"Thread_Product_GUID", "Product", TInputKind::ReadOnlyEdit, "BtnProduct", "Products"},
    {"Thread_Task_GUID", "Task", TInputKind::ReadOnlyEdit, "BtnTask", "Tasks"},
    {"Thread_Customer_GUID", "Customer", TInputKind::ReadOnlyEdit, "BtnCustomer", "Customers"},
    {"Thread_Employee_GUID", "Employee", TInputKind::ReadOnlyEdit, "BtnEmployee", "Employees"},
    {"Thread_Date", "Date", TInputKind::DateTime},
    {"Thread_Code", "Code", TInputKind::Edit},
    {"Thread_Quantity", "Quantity", TInputKind::Count},
    {"Thread_Piece", "Piece", TInputKind::Count},
    {"Thread_Price", "Price", TInputKind::Decimal},
    {"Thread_Discount", "Discount", TInputKind::Decimal},
    {"Thread_Amount", "Amount", TInputKind::Decimal},
    {"Thread_Value_Integer", "Integer Value", TInputKind::Whole},
    {"Thread_Value_Str", "Text Value", TInputKind::Edit},
    {"Thread_Value_Text", "Notes", TInputKind::Memo},
    {"Thread_Value_Float", "Decimal Value", TInputKind::Decimal},
    {"Rec_Location", "Location", TInputKind::ReadOnlyEdit},
    {"Thread_Value_Date", "Date Value", TInputKind::Date},
    {"Thread_Value_Start_Date", "Start Date", TInputKind::Date},
    {"Thread_Value_End_Date", "End Date", TInputKind::Date},
};

// The prompts the inputs show before FIELDCAPTIONS names their own.
const char* Prompt(const char* name) {
    // Wrapped so that == compares the characters; two const char pointers would compare by
    // address.
    const QLatin1String n(name);
    if (n == QLatin1String("Thread_GUID")) return "Thread GUID";
    if (n == QLatin1String("Thread_Code")) return "Thread Code";
    if (n == QLatin1String("Rec_Location")) return "Record Location";
    // Null makes InputObject leave the TextPrompt property out altogether.
    return nullptr;
}

// One line of form text, indented two spaces for each level: depth 2 gives four spaces. The
// hand-written blocks in ThreadFormDesign follow the same indentation, so generated and literal
// parts nest alike.
QString Line(int depth, const QString& text) {
    return QString(depth * 2, QLatin1Char(' ')) + text + QLatin1Char('\n');
}

// Puts the text between apostrophes as a form-text string. Nothing inside is escaped, so captions,
// hints and prompts passed here must not contain an apostrophe themselves.
QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
// For the table's plain char texts, read as Latin-1. An empty caption still gives a valid empty
// string, ''.
QString Quoted(const char* text) {
    return Quoted(QString::fromLatin1(text));
}

// The input itself (its class and properties), inside its layout.
QString InputObject(const TThreadInputRow& row, int depth) {
    // Indexed by the ordinal of TInputKind, so both lists must keep the same order and length. The
    // first five kinds (0 to 4) share the edit class and differ only in the properties below; Memo
    // is 5 and takes TSkinFMXMemo, Date is 7 and takes the last entry. A kind inserted into the
    // enum needs an entry at the same place here.
    static const char* const classes[] = {"TKvSkinFMXEdit", "TKvSkinFMXEdit", "TKvSkinFMXEdit",
                                          "TKvSkinFMXEdit", "TKvSkinFMXEdit", "TSkinFMXMemo",
                                          "TUxDateTimePicker", "TSkinFMXDateEdit"};
    QString out = Line(depth, QStringLiteral("object %1: %2").arg(QLatin1String(row.Name),
                                                                   QLatin1String(classes[int(row.Kind)])));
    // The input takes the space its caption, its guide button and any neighbour leave in the
    // layout.
    out += Line(depth + 1, QStringLiteral("Align = Client"));
    switch (row.Kind) {
    case TInputKind::ReadOnlyEdit: out += Line(depth + 1, QStringLiteral("ReadOnly = True")); break;
    // The filter admits digits only, yet the field is typed as a float; Whole below has the same
    // filter but no field type.
    case TInputKind::Count:
        out += Line(depth + 1, QStringLiteral("FilterChar = '0123456789'"));
        out += Line(depth + 1, QStringLiteral("RzTypeOfField = taFloat"));
        break;
    case TInputKind::Whole: out += Line(depth + 1, QStringLiteral("FilterChar = '0123456789'")); break;
    case TInputKind::Decimal:
        // The filter comes from the constant shared through the header, so the characters the
        // design accepts and those other code expects cannot drift apart. It holds the digits and
        // the comma, with neither a point nor a minus sign.
        out += Line(depth + 1, QStringLiteral("FilterChar = ") + Quoted(kThreadDecimalCharacters));
        out += Line(depth + 1, QStringLiteral("RzTypeOfField = taFloat"));
        break;
    // Edit, Memo, DateTime and Date need nothing beyond their class and alignment.
    default: break;
    }
    if (const char* prompt = Prompt(row.Name)) out += Line(depth + 1, QStringLiteral("TextPrompt = ") + Quoted(prompt));
    // Ties the input to its guide button by name. It has to be the same row.Button that
    // InputLayout writes as the button's object name.
    if (row.Button) out += Line(depth + 1, QStringLiteral("RzGuideButton = ") + QLatin1String(row.Button));
    out += Line(depth, QStringLiteral("end"));
    return out;
}

// Top-aligned layouts stack by their vertical position: each takes the
// next one, so the rows keep the table's order.
QString TopPosition(int depth, int& AOrder) {
    // The counter is raised before use, so the first call yields 100 and the second 200. It is
    // passed by reference and runs on through the whole design: Thread_GUID takes 100, the 24
    // table rows take 200 to 2500 and the picture layout takes 2600. The values only set the
    // stacking order and are not meant as final pixel positions.
    return Line(depth, QStringLiteral("Position.Y = %1.000000000000000000").arg(++AOrder * 100));
}

// The layout of one input: its caption on top, what sits beside it on the
// right, the input filling the rest.
QString InputLayout(const TThreadInputRow& row, int depth, int& AOrder, const QString& beside = QString()) {
    // A memo gets a layout 110 high, other inputs 56. With 20 of that going to the caption, 90
    // remain for the memo and 36 for a one-line input.
    const bool memo = row.Kind == TInputKind::Memo;
    // The layout's name is derived, so Rec_Location yields LytRec_Location, which
    // BindDesignedControls asks for by that exact name.
    QString out = Line(depth, QStringLiteral("object Lyt%1: TKvLayout").arg(QLatin1String(row.Name)));
    out += Line(depth + 1, QStringLiteral("Align = Top"));
    out += TopPosition(depth + 1, AOrder);
    out += Line(depth + 1, QStringLiteral("Size.Height = %1.000000000000000000").arg(memo ? 110 : 56));
    out += Line(depth + 1, QStringLiteral("Margins.Left = 10.000000000000000000"));
    out += Line(depth + 1, QStringLiteral("Margins.Right = 10.000000000000000000"));
    out += Line(depth + 1, QStringLiteral("Margins.Top = 4.000000000000000000"));
    // The caption keeps an underscore after its prefix, unlike the layout: Lbl_Thread_Code stands
    // inside LytThread_Code.
    out += Line(depth + 1, QStringLiteral("object Lbl_%1: TKvOrLabel").arg(QLatin1String(row.Name)));
    out += Line(depth + 2, QStringLiteral("Align = Top"));
    out += Line(depth + 2, QStringLiteral("Size.Height = 20.000000000000000000"));
    out += Line(depth + 2, QStringLiteral("Text = ") + Quoted(row.Caption));
    out += Line(depth + 1, QStringLiteral("end"));
    // Rows without a button skip this block, and InputObject skips RzGuideButton on the same test,
    // so an input does not refer to a button that was never written.
    if (row.Button) {
        out += Line(depth + 1, QStringLiteral("object %1: TButton").arg(QLatin1String(row.Button)));
        out += Line(depth + 2, QStringLiteral("Align = Right"));
        out += Line(depth + 2, QStringLiteral("Size.Width = 44.000000000000000000"));
        out += Line(depth + 2, QStringLiteral("Text = '...'"));
        out += Line(depth + 2, QStringLiteral("Hint = ") + Quoted(row.ButtonHint));
        out += Line(depth + 1, QStringLiteral("end"));
    }
    // Ready-made form text of sibling objects, inserted as it is. The caller must have closed its
    // objects and indented them one level deeper than this layout: 2 for the Thread_GUID row, 3
    // for rows in the scroll box.
    out += beside;
    out += InputObject(row, depth + 1);
    out += Line(depth, QStringLiteral("end"));
    return out;
}

// Right-aligned buttons stack from the right by their position: the last
// in order sits rightmost.
QString SideButton(int depth, const char* name, const char* text, const char* hint, int order) {
    // The position is order times 100. With orders 1 to 4 the navigation buttons get 100 to 400,
    // so they read <<, <, >, >> from left to right.
    return Line(depth, QStringLiteral("object %1: TButton").arg(QLatin1String(name))) +
           Line(depth + 1, QStringLiteral("Align = Right")) +
           Line(depth + 1, QStringLiteral("Position.X = %1.000000000000000000").arg(order * 100)) +
           Line(depth + 1, QStringLiteral("Size.Width = 40.000000000000000000")) +
           Line(depth + 1, QStringLiteral("Text = ") + Quoted(text)) +
           Line(depth + 1, QStringLiteral("Hint = ") + Quoted(hint)) + Line(depth, QStringLiteral("end"));
}

// One button of the top bar, written at depth 2 because RecTopBar is a direct child of the form.
// Left-aligned buttons line up by rising position, so the order argument runs from left to right.
QString TopButton(const char* name, const char* text, bool enabled, int order) {
    QString out = Line(2, QStringLiteral("object %1: TButton").arg(QLatin1String(name)));
    out += Line(3, QStringLiteral("Align = Left"));
    out += Line(3, QStringLiteral("Position.X = %1.000000000000000000").arg(order * 100));
    out += Line(3, QStringLiteral("Size.Width = 86.000000000000000000"));
    out += Line(3, QStringLiteral("Text = ") + Quoted(text));
    // Written only for a button that starts disabled; the others keep the control's default.
    if (!enabled) out += Line(3, QStringLiteral("Enabled = False"));
    // Escape goes back, as the back button does.
    if (QLatin1String(name) == QLatin1String("BtnGoBack")) out += Line(3, QStringLiteral("Cancel = True"));
    return out + Line(2, QStringLiteral("end"));
}

// Builds the whole form text in reading order: the form, the top bar, the breadcrumb, the user
// actions, the thread's own row, the scroll box with the table's rows and the pictures, and last
// the picture list. Some literals leave an object open for generated children and a later literal
// closes it, so an added or removed block must keep the "end" lines balanced.
QString ThreadFormDesign() {
    QString out = QStringLiteral("object FrmThread: TFrmThread\n"
                                 "  Caption = 'Thread Form'\n"
                                 "  ClientHeight = 760\n"
                                 "  ClientWidth = 560\n"
                                 "  Position = OwnerFormCenter\n"
                                 "  object RecTopBar: TRectangle\n"
                                 "    Align = MostTop\n"
                                 "    Size.Height = 44.000000000000000000\n"
                                 "    Stroke.Kind = None\n");
    // These land inside RecTopBar, which the literal above leaves open. Six buttons of 86 take 516
    // of the designed client width of 560, so a seventh would not fit. Delete, Export PDF and
    // Thread Details start disabled.
    out += TopButton("BtnAddNewRecord", "Add New", true, 1);
    out += TopButton("BtnDeleteRecord", "Delete", false, 2);
    out += TopButton("BtnExportPDF", "Export PDF", false, 3);
    out += TopButton("BtnPostThread", "Post Record", true, 4);
    out += TopButton("BtnThreadDetails", "Thread Details", false, 5);
    out += TopButton("BtnGoBack", "Back", true, 6);
    // The first "end" closes RecTopBar; the objects after it are children of the form again.
    out += QStringLiteral("  end\n"
                          "  object LblBrowse: TLabel\n"
                          "    Align = Top\n"
                          "    Size.Height = 24.000000000000000000\n"
                          "    Margins.Left = 10.000000000000000000\n"
                          "  end\n"
                          "  object LytUserActions: TLayout\n"
                          "    Align = Bottom\n"
                          "    Size.Height = 40.000000000000000000\n"
                          "    object CmbUserActionList: TUxComboBox\n"
                          "      Align = Client\n"
                          "    end\n"
                          "    object BtnUserActions: TButton\n"
                          "      Align = Right\n"
                          "      Size.Width = 150.000000000000000000\n"
                          "      Text = 'Run User Actions'\n"
                          "    end\n"
                          "  end\n");
    // The record's own row and its navigation stay under the breadcrumb
    // while the fields scroll: the buttons are always at hand.
    const TThreadInputRow guid{"Thread_GUID", "Thread", TInputKind::ReadOnlyEdit};
    // Written at depth 2, as children of the Thread_GUID layout, which itself sits at depth 1.
    QString navigation = SideButton(2, "BtnFirstThread", "<<", "First Record", 1) +
                         SideButton(2, "BtnPriorThread", "<", "Prior Record", 2) +
                         SideButton(2, "BtnNextThread", ">", "Next Record", 3) +
                         SideButton(2, "BtnLastThread", ">>", "Last Record", 4);
    // One counter for all top-aligned layouts, inside and outside the scroll box. It must not be
    // reset between them, or the pictures could end up among the fields.
    int order = 0;
    out += InputLayout(guid, 1, order, navigation);
    // Left open here: the rows and the picture layout become its children, and the closing literal
    // at the bottom ends it.
    out += QStringLiteral("  object VertScrollFields: TVertScrollBox\n"
                          "    Align = Client\n");
    for (const TThreadInputRow& row : kInputRows) {
        QString beside;
        if (QLatin1String(row.Name) == QLatin1String("Thread_Amount")) {
            // The factor sits beside the amount, outside the amount's own layout
            // rules: it hides alone when it is not an input of the project.
            const TThreadInputRow factor{"Thread_Total_Factor", "", TInputKind::Decimal};
            // Only the input's object is taken from the factor row, through InputObject, so its
            // empty caption is never written and it gets no layout or label of its own. The
            // rectangle, with neither stroke nor fill, merely reserves 120 at the right of the
            // amount.
            beside = Line(3, QStringLiteral("object RecThread_Total_Factor: TRectangle")) +
                     Line(4, QStringLiteral("Align = Right")) +
                     Line(4, QStringLiteral("Size.Width = 120.000000000000000000")) +
                     Line(4, QStringLiteral("Stroke.Kind = None")) + Line(4, QStringLiteral("Fill.Kind = None")) +
                     InputObject(factor, 4) + Line(3, QStringLiteral("end"));
        } else if (QLatin1String(row.Name) == QLatin1String("Rec_Location")) {
            // The label starts with "00|00", the text that ShowRecordLocationOnMap treats as no
            // place.
            beside = Line(3, QStringLiteral("object LblCoordinate: TLabel")) +
                     Line(4, QStringLiteral("Align = Right")) +
                     Line(4, QStringLiteral("Size.Width = 160.000000000000000000")) +
                     Line(4, QStringLiteral("Text = '00|00'")) + Line(3, QStringLiteral("end"));
        }
        // Depth 2 makes the row a child of the scroll box; its own children are at 3, which is why
        // the neighbours above are written with that depth.
        out += InputLayout(row, 2, order, beside);
    }
    // Written by hand because this layout holds several picture controls and no caption, which
    // InputLayout cannot express.
    out += QStringLiteral("    object LytThread_Img: TKvLayout\n"
                          "      Align = Top\n");
    // Takes the next number after the last table row, which keeps the pictures at the bottom even
    // when rows are added.
    out += TopPosition(3, order);
    // Thread_Img_GUID and Thread_Img are designed invisible, so ImgPlayer has the layout to itself
    // until one of them is shown. The last lines close the picture layout, the scroll box, the
    // picture list and the form, in that order.
    out += QStringLiteral("      Size.Height = 220.000000000000000000\n"
                          "      Margins.Left = 10.000000000000000000\n"
                          "      Margins.Right = 10.000000000000000000\n"
                          "      Margins.Top = 4.000000000000000000\n"
                          "      object Thread_Img_GUID: TKvSkinFMXEdit\n"
                          "        Align = Top\n"
                          "        ReadOnly = True\n"
                          "        Visible = False\n"
                          "      end\n"
                          "      object Thread_Img: TKvImage\n"
                          "        Align = Left\n"
                          "        Size.Width = 60.000000000000000000\n"
                          "        Visible = False\n"
                          "      end\n"
                          "      object ImgPlayer: TKvProImageListViewer\n"
                          "        Align = Client\n"
                          "      end\n"
                          "    end\n"
                          "  end\n"
                          "  object ImgListThread: TKvProImageList\n"
                          "  end\n"
                          "end\n");
    return out;
}

} // namespace

void RegisterThreadFormDesign() {
    // A local static is initialised once, even when several threads arrive together, so repeated
    // calls register nothing twice. Should the lambda throw, the next call tries again.
    static const bool registered = [] {
        // Covers the class of each child object the design text names. A control of a new class in
        // the text has to be added here as well, since the text refers to classes by name only.
        RegisterClasses({TRectangle::StaticClass(), TButton::StaticClass(), TLabel::StaticClass(),
                         TLayout::StaticClass(), TVertScrollBox::StaticClass(), TKvLayout::StaticClass(),
                         TKvOrLabel::StaticClass(), TKvSkinFMXEdit::StaticClass(), TSkinFMXMemo::StaticClass(),
                         TUxDateTimePicker::StaticClass(), TSkinFMXDateEdit::StaticClass(),
                         TUxComboBox::StaticClass(), TKvImage::StaticClass(),
                         TKvProImageListViewer::StaticClass(), TKvProImageList::StaticClass()});
        // The design is stored under the form's class, and its text is built just this once.
        RegisterFormResource(TFrmThread::StaticClass(), ThreadFormDesign());
        return true;
    }();
    (void)registered;
}

// Connects the fields to the objects of the design by name. The compiler checks none of these
// strings, so renaming a table row, a button or a literal object means changing its line here too.
// Label, rectangle and layout objects that have no field, such as the "Lbl_" captions, are left
// out.
void TFrmThread::BindDesignedControls() {
    BindDesigned(this, RecTopBar, "RecTopBar");
    BindDesigned(this, BtnGoBack, "BtnGoBack");
    BindDesigned(this, BtnAddNewRecord, "BtnAddNewRecord");
    BindDesigned(this, BtnDeleteRecord, "BtnDeleteRecord");
    BindDesigned(this, BtnExportPDF, "BtnExportPDF");
    BindDesigned(this, BtnThreadDetails, "BtnThreadDetails");
    BindDesigned(this, BtnPostThread, "BtnPostThread");
    BindDesigned(this, LblBrowse, "LblBrowse");
    BindDesigned(this, VertScrollFields, "VertScrollFields");
    BindDesigned(this, Thread_GUID, "Thread_GUID");
    BindDesigned(this, BtnFirstThread, "BtnFirstThread");
    BindDesigned(this, BtnPriorThread, "BtnPriorThread");
    BindDesigned(this, BtnNextThread, "BtnNextThread");
    BindDesigned(this, BtnLastThread, "BtnLastThread");
    BindDesigned(this, Thread_Master_GUID, "Thread_Master_GUID");
    BindDesigned(this, Thread_TType_GUID, "Thread_TType_GUID");
    BindDesigned(this, Thread_Item_GUID, "Thread_Item_GUID");
    BindDesigned(this, Thread_Activity_GUID, "Thread_Activity_GUID");
    BindDesigned(this, Thread_Group_GUID, "Thread_Group_GUID");
    BindDesigned(this, Thread_Product_GUID, "Thread_Product_GUID");
    BindDesigned(this, Thread_Task_GUID, "Thread_Task_GUID");
    BindDesigned(this, Thread_Customer_GUID, "Thread_Customer_GUID");
    BindDesigned(this, Thread_Employee_GUID, "Thread_Employee_GUID");
    // The guide buttons' names come from the Button column of kInputRows.
    BindDesigned(this, BtnMaster, "BtnMaster");
    BindDesigned(this, BtnType, "BtnType");
    BindDesigned(this, BtnItem, "BtnItem");
    BindDesigned(this, BtnActivity, "BtnActivity");
    BindDesigned(this, BtnGroup, "BtnGroup");
    BindDesigned(this, BtnProduct, "BtnProduct");
    BindDesigned(this, BtnTask, "BtnTask");
    BindDesigned(this, BtnCustomer, "BtnCustomer");
    BindDesigned(this, BtnEmployee, "BtnEmployee");
    BindDesigned(this, Thread_Date, "Thread_Date");
    BindDesigned(this, Thread_Code, "Thread_Code");
    BindDesigned(this, Thread_Quantity, "Thread_Quantity");
    BindDesigned(this, Thread_Piece, "Thread_Piece");
    BindDesigned(this, Thread_Price, "Thread_Price");
    BindDesigned(this, Thread_Discount, "Thread_Discount");
    BindDesigned(this, Thread_Amount, "Thread_Amount");
    // Nested one level deeper than the other inputs, within RecThread_Total_Factor in the amount's
    // layout.
    BindDesigned(this, Thread_Total_Factor, "Thread_Total_Factor");
    BindDesigned(this, Thread_Value_Integer, "Thread_Value_Integer");
    BindDesigned(this, Thread_Value_Str, "Thread_Value_Str");
    BindDesigned(this, Thread_Value_Text, "Thread_Value_Text");
    BindDesigned(this, Thread_Value_Float, "Thread_Value_Float");
    // Of the layouts InputLayout generates, this is the one that has a field of its own.
    BindDesigned(this, LytRec_Location, "LytRec_Location");
    BindDesigned(this, Rec_Location, "Rec_Location");
    BindDesigned(this, LblCoordinate, "LblCoordinate");
    BindDesigned(this, Thread_Value_Date, "Thread_Value_Date");
    BindDesigned(this, Thread_Value_Start_Date, "Thread_Value_Start_Date");
    BindDesigned(this, Thread_Value_End_Date, "Thread_Value_End_Date");
    BindDesigned(this, LytThread_Img, "LytThread_Img");
    BindDesigned(this, Thread_Img_GUID, "Thread_Img_GUID");
    BindDesigned(this, Thread_Img, "Thread_Img");
    BindDesigned(this, ImgPlayer, "ImgPlayer");
    // A child of the form itself, written after the scroll box is closed.
    BindDesigned(this, ImgListThread, "ImgListThread");
    BindDesigned(this, CmbUserActionList, "CmbUserActionList");
    BindDesigned(this, BtnUserActions, "BtnUserActions");
}

} // namespace kv
