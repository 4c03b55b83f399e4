// The design of the detail form, as form text: the top bar, one tab per
// kind with the kind's inputs, the thread details' grid and the record
// picture. Each input sits in a layout of its own with a label above it;
// a code input carries its barcode button and a linked input its guide
// button. The tabs' inputs are one table, from which the text is written
// once; every new form reads that text.

#include "business/record_detail_form.h"
#include "business/record_detail_kinds.h"

#include "platform/packs/skin_inputs.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/method_table.h"
#include "platform/rtl/strings.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/form_resource.h"
#include "platform/ui/image.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_control.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <vector>

namespace kv {

// Builds the detail form's resource text in memory and registers it with the form class. A static
// table gives each kind its inputs; DetailDesign walks the kinds and hands each row to a writer
// that appends nested object blocks to one string. Registration, started by the form's
// constructor, has to come before the form looks for its controls, because BindDesignedControls
// takes them by name from what that text produced. Names hold the parts together: the text, the
// handler addresses and the lookups must agree on them.
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, FormShow);
// Each handler name the design text gives for OnClick, OnShow or OnCellClick needs its entry in
// this group under the same spelling, since the text carries the handler as a name and not as a
// pointer.
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnGoBackClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnPostDetailClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnAddNewRecordClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnDeleteClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, Record_ImageClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnActivityGroupClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnTaskEmployeeClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, BtnAddByBarcodeClick);
KV_METHOD_ADDRESS(T_FrmBaseTemplateXDetail, StringGridDetailCellClick);

namespace {

// The kind of an input decides its control class, height, extra button and read-only state in
// TDesignWriter::Input. A new value without a case in the switch there becomes a plain skin edit.
enum class TInput : std::uint8_t {
    Guid,     // the record's own GUID, read-only
    Code,     // with the kind's barcode button
    Text,
    Number,   // digits, separators and a decimal point
    Group,    // a linked group: read-only, with the group guide button
    Employee, // the task's assigned employee, with its guide button
    Memo,
    ProCombo, // items from the "Items" parameter
    Combo,    // a plain combo box with its designed items
    DateTime,
};

// One row of a tab's table. Name is used three ways: as the component's name, behind Lyt and Lbl
// for the layout and label around it, and as the source of the caption, so it has to begin with
// the kind's stem and an underscore.
struct TDesignedInput {
    const char* Name;
    TInput Kind;
    // ";"-separated, for the combo boxes.
    const char* Items = "";
    // Counts from 0 into Items, so 2 with kLevels selects Low; -1 leaves the box without a
    // selection.
    int ItemIndex = -1;
};

// The order is part of the meaning: the rows below pick their designed choice by position (0 High,
// 1 Medium, 2 Low), so a level inserted in front would shift those choices.
constexpr const char* kLevels = "High;Medium;Low";
constexpr const char* kGenders = "Male;Female";

// The inputs of each kind's tab, in the order they show.
const std::vector<TDesignedInput>& DesignedInputs(TFormTemplate kind) {
    using I = TInput;
    // Static, so that the reference returned for a kind without a row stays valid. DetailDesign
    // then writes that kind's tab with an empty scroll box.
    static const std::vector<TDesignedInput> none;
    // Built on the first call and kept for the life of the program, which is what allows returning
    // references into it. The form's code finds several of these inputs by name, such as
    // Detail_GUID and Task_Assigned_Employee_GUID, so renaming a row means changing those lookups
    // too.
    static const std::vector<std::pair<TFormTemplate, std::vector<TDesignedInput>>> tabs = {
        {ftActivities,
         {{"Activity_GUID", I::Guid}, {"Activity_Code", I::Code}, {"Activity_Name", I::Text},
          {"Activity_SubName", I::Text}, {"Activity_Group_GUID", I::Group}, {"Activity_Description", I::Memo},
          {"Activity_Priorty", I::Combo, kLevels, 2}}},
        {ftCustomers,
         {{"Customer_GUID", I::Guid}, {"Customer_Code", I::Code}, {"Customer_Name", I::Text},
          {"Customer_FirstName", I::Text}, {"Customer_LastName", I::Text}, {"Customer_Group_GUID", I::Group},
          {"Customer_Address", I::Memo}, {"Customer_Gender", I::ProCombo, kGenders}}},
        {ftEmployees,
         {{"Employee_GUID", I::Guid}, {"Employee_Code", I::Code}, {"Employee_Name", I::Text},
          {"Employee_FirstName", I::Text}, {"Employee_LastName", I::Text}, {"Employee_Adress", I::Memo},
          {"Employee_Gender", I::ProCombo, kGenders}, {"Employee_Group_GUID", I::Group}}},
        {ftGroups, {{"Group_GUID", I::Guid}, {"Group_Code", I::Code}, {"Group_Name", I::Text}}},
        {ftItems,
         {{"Item_GUID", I::Guid}, {"Item_Code", I::Code}, {"Item_Name", I::Text}, {"Item_Group_GUID", I::Group}}},
        {ftProducts,
         {{"Product_GUID", I::Guid}, {"Product_Code", I::Code}, {"Product_Name", I::Text},
          {"Product_Price", I::Number}, {"Product_Price1", I::Number}, {"Product_Price2", I::Number},
          {"Product_Price3", I::Number}, {"Product_Price4", I::Number}, {"Product_Balance_Quantity", I::Number},
          {"Product_Balance_Piece", I::Number}, {"Product_Group_GUID", I::Group},
          {"Product_Description", I::Memo}}},
        {ftTasks,
         {{"Task_GUID", I::Guid}, {"Task_Code", I::Code}, {"Task_Name", I::Text}, {"Task_SubName", I::Text},
          {"Task_Category_ID", I::ProCombo, kLevels}, {"Task_SubCategory_ID", I::ProCombo, kLevels},
          {"Task_Description", I::Memo}, {"Task_Group_GUID", I::Group}, {"Task_Priorty", I::ProCombo, kLevels, 1},
          {"Task_Assigned_Employee_GUID", I::Employee}, {"Task_Status", I::ProCombo, kLevels, 0},
          {"Task_SubStatus", I::ProCombo, kLevels, 2}, {"Task_SendEmail", I::ProCombo, kLevels, 0},
          {"Task_DateCreated", I::DateTime}, {"Task_DateDue", I::DateTime}, {"Task_DateCompleted", I::DateTime}}},
        {ftMasters,
         {{"Master_GUID", I::Guid}, {"Master_Code", I::Code}, {"Master_Name", I::Text}, {"Master_EMail", I::Text},
          {"Master_Group_GUID", I::Group}, {"Master_Adress", I::Memo}, {"Master_Mobile_Phone", I::Text},
          {"Master_Description", I::Memo}, {"Master_DocumentNote", I::Memo}}},
        {ftTypes,
         {{"TType_GUID", I::Guid}, {"TType_Code", I::Code}, {"TType_Name", I::Text}, {"TType_Group_GUID", I::Group}}},
        {ftThreadDetails,
         {{"Detail_GUID", I::Guid}, {"Detail_Code", I::Code}, {"Detail_Name", I::Text},
          {"Detail_Value_Str", I::Text}, {"Detail_Group_ID", I::Group}, {"Detail_Value_Text", I::Memo},
          {"Detail_Status", I::ProCombo, kLevels, 2}}},
        {ftMembers,
         {{"PMember_GUID", I::Guid}, {"PMember_Code", I::Code}, {"PMember_Name", I::Text},
          {"PMember_EMail", I::Text}, {"PMember_Phone", I::Text}, {"PMember_Group_GUID", I::Group}}},
    };
    // The first entry for a kind wins; a second one for the same kind would not be reached.
    for (const auto& [k, inputs] : tabs)
        if (k == kind) return inputs;
    return none;
}

// "Product_Balance_Quantity" shows as "Balance Quantity", a link without
// its "_GUID" ("Product_Group_GUID": "Group").
QString InputCaption(const TRecordDetailKind& kind, const TDesignedInput& input) {
    // Drops the stem and the underscore behind it. With the stem Product, 7 characters, mid(8)
    // leaves Balance_Quantity of Product_Balance_Quantity.
    QString name = QLatin1String(input.Name).mid(kind.Stem.size() + 1);
    if (input.Kind == TInput::Group || input.Kind == TInput::Employee) {
        // Cuts at the last underscore, so inner words survive: Assigned_Employee_GUID becomes
        // Assigned_Employee and shows as "Assigned Employee". A record's own GUID input is no link
        // and keeps the caption "GUID".
        const int cut = name.lastIndexOf(QLatin1Char('_'));
        if (cut > 0) name = name.left(cut);
    }
    QString caption;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'_') {
            caption += QLatin1Char(' ');
            continue;
        }
        // A space goes in where a capital follows a small letter: FirstName gives "First Name",
        // while GUID and EMail stay whole because their neighbouring capitals have no small letter
        // before them.
        if (c.isUpper() && i > 0 && name[i - 1].isLower()) caption += QLatin1Char(' ');
        caption += c;
    }
    return caption;
}

// Collects the form text line by line, two spaces of indent per depth. It does not check nesting:
// the caller must close each Object with an End at the same depth, and write an object's own
// properties before its child objects, as form text expects.
class TDesignWriter {
public:
    void Line(int depth, const QString& text) { FText += QString(depth * 2, u' ') + text + QStringLiteral("\r\n"); }
    void Object(int depth, const QString& name, const char* cls) {
        Line(depth, QStringLiteral("object ") + name + QStringLiteral(": ") + QLatin1String(cls));
    }
    void End(int depth) { Line(depth, QStringLiteral("end")); }
    // For string properties: QuotedStr puts the value in single quotes and doubles those inside
    // it, so a caption may hold an apostrophe.
    void Text(int depth, const char* property, const QString& value) {
        Line(depth, QLatin1String(property) + QStringLiteral(" = ") + QuotedStr(value));
    }
    // Writes the value as it stands. The caller must pass finished form text: a number, an
    // enumeration value, True or False, a component or handler name, or a list already in
    // brackets.
    void Value(int depth, const char* property, const QString& value) {
        Line(depth, QLatin1String(property) + QStringLiteral(" = ") + value);
    }
    // Writes a complete button, which callers nest inside an edit after that edit's own
    // properties. The nesting matters at run time too: BtnActivityGroupClick reaches its edit
    // through the button's Parent.
    void Button(int depth, const QString& name, const QString& text, const char* handler) {
        Object(depth, name, "TKvButton");
        Value(depth + 1, "Align", QStringLiteral("Right"));
        Value(depth + 1, "Size.Width", QStringLiteral("40"));
        Text(depth + 1, "Text", text);
        Value(depth + 1, "OnClick", QLatin1String(handler));
        End(depth);
    }
    void Input(int depth, const TRecordDetailKind& kind, const TDesignedInput& input, int order);
    const QString& Result() const { return FText; }

private:
    QString FText;
};

// Writes one input as a layout that holds a label and the control, with any button inside the
// control. Activity_Group_GUID thus gives LytActivity_Group_GUID with LblActivity_Group_GUID and
// the edit Activity_Group_GUID, and the edit holds the guide button.
void TDesignWriter::Input(int depth, const TRecordDetailKind& kind, const TDesignedInput& input, int order) {
    const QString name = QLatin1String(input.Name);
    Object(depth, QStringLiteral("Lyt") + name, "TKvLayout");
    Value(depth + 1, "Align", QStringLiteral("Top"));
    // Controls aligned to the top stack by their Y, so the order counts and not the distance.
    // Steps of 100 stay above the tallest layout's 96 and keep the rows in table order.
    Value(depth + 1, "Position.Y", QString::number(order * 100));
    Value(depth + 1, "Size.Height", input.Kind == TInput::Memo ? QStringLiteral("96") : QStringLiteral("52"));
    Value(depth + 1, "Padding.Left", QStringLiteral("8"));
    Value(depth + 1, "Padding.Right", QStringLiteral("8"));

    Object(depth + 1, QStringLiteral("Lbl") + name, "TKvLabel");
    Value(depth + 2, "Align", QStringLiteral("Top"));
    Value(depth + 2, "Size.Height", QStringLiteral("20"));
    Text(depth + 2, "Text", InputCaption(kind, input));
    // The label names its input before the input's own object is written, so this relies on
    // references being resolved once the objects exist.
    Value(depth + 2, "RzFocusControl", name);
    End(depth + 1);

    const int d = depth + 1;
    switch (input.Kind) {
    case TInput::Memo:
        Object(d, name, "TSkinFMXMemo");
        break;
    case TInput::ProCombo:
        Object(d, name, "TKvProComboBox");
        break;
    case TInput::Combo:
        Object(d, name, "TComboBox");
        break;
    case TInput::DateTime:
        Object(d, name, "TUxDateTimePicker");
        break;
    // Guid, Code, Text, Number, Group and Employee come here. The form casts the ones it looks up
    // to TKvSkinFMXEdit, so a case moved to another class would make those casts come back null.
    default:
        Object(d, name, "TKvSkinFMXEdit");
        break;
    }
    // Takes what the label leaves of the layout: 32 of 52, or 76 of a memo's 96.
    Value(d + 1, "Align", QStringLiteral("Client"));
    if (input.Kind == TInput::ProCombo || input.Kind == TInput::Combo) {
        QString items;
        // Turns "High;Medium;Low" into ( 'High' 'Medium' 'Low'), the list form of the text. For
        // the Pro combo boxes this is just the starting content: SetComboxItems clears the visible
        // ones and refills them from the project's parameters. A plain TComboBox keeps these
        // items.
        for (const QString& item : QString::fromLatin1(input.Items).split(QLatin1Char(';')))
            items += QLatin1Char(' ') + QuotedStr(item);
        Value(d + 1, "Items.Strings", QLatin1Char('(') + items + QLatin1Char(')'));
        // Comes after the items, because an index can select nothing until the list is filled.
        Value(d + 1, "ItemIndex", QString::number(input.ItemIndex));
    }
    if (input.Kind == TInput::Number) Text(d + 1, "FilterChar", QStringLiteral("0123456789.,"));
    const bool linked = input.Kind == TInput::Group || input.Kind == TInput::Employee;
    // The GUID is set by code. A linked input shows the picked record's name and keeps its GUID in
    // TagString, so text typed by hand would have no matching GUID behind it.
    if (input.Kind == TInput::Guid || linked) Value(d + 1, "ReadOnly", QStringLiteral("True"));
    if (linked) {
        // The employee button has a fixed name; a group button takes its kind's stem, such as
        // BtnProductGroup for the stem Product. Component names must be unique in the form, which
        // holds as long as a tab has no more than one group input.
        const QString guide = input.Kind == TInput::Employee ? QStringLiteral("BtnTaskEmployee")
                                                             : QStringLiteral("Btn") + kind.Stem + QStringLiteral("Group");
        Value(d + 1, "RzGuideButton", guide);
        Button(d + 1, guide, QStringLiteral("..."),
               input.Kind == TInput::Employee ? "BtnTaskEmployeeClick" : "BtnActivityGroupClick");
    }
    // The name comes from the kind's own entry because SetBarcodeButton later looks the button up
    // by that same BarcodeButton value.
    if (input.Kind == TInput::Code) Button(d + 1, kind.BarcodeButton, QStringLiteral("|||"), "BtnAddByBarcodeClick");
    End(d);
    End(depth);
}

// One design serves all kinds: it writes a tab for each, and PageControlShowPage later hides the
// tabs that do not belong to the record shown.
QString DetailDesign() {
    TDesignWriter w;
    w.Object(0, QStringLiteral("FrmBaseTemplateXDetail"), "T_FrmBaseTemplateXDetail");
    w.Text(1, "Caption", QStringLiteral("Record Detail"));
    w.Value(1, "ClientHeight", QStringLiteral("744"));
    w.Value(1, "ClientWidth", QStringLiteral("480"));
    w.Value(1, "OnShow", QStringLiteral("FormShow"));

    w.Object(1, QStringLiteral("LytTopBar"), "TToolBar");
    w.Value(2, "Align", QStringLiteral("Top"));
    w.Value(2, "Size.Height", QStringLiteral("50"));
    // The two buttons designed as hidden are decided at each opening by ShowTemplateDetail:
    // BtnDelete by the CanDelete option, BtnAddNewRecord by whether a thread's details are shown.
    const struct {
        const char *Name, *Align, *Hint, *Text, *Handler;
        bool Visible;
    } bar[] = {
        {"BtnGoBack", "Left", "Back", "<", "BtnGoBackClick", true},
        {"BtnPostDetail", "Right", "Post All Records", "Post", "BtnPostDetailClick", true},
        {"BtnAddNewRecord", "Right", "Add New", "Add New", "BtnAddNewRecordClick", false},
        {"BtnDelete", "Right", "Delete", "Delete", "BtnDeleteClick", false},
    };
    for (const auto& b : bar) {
        w.Object(2, QLatin1String(b.Name), "TButton");
        w.Value(3, "Align", QLatin1String(b.Align));
        w.Value(3, "Size.Width", QLatin1String(b.Name) == u"BtnGoBack" ? QStringLiteral("50") : QStringLiteral("90"));
        w.Text(3, "Hint", QLatin1String(b.Hint));
        w.Text(3, "Text", QLatin1String(b.Text));
        if (!b.Visible) w.Value(3, "Visible", QStringLiteral("False"));
        // Escape goes back, as the back button does.
        if (QLatin1String(b.Name) == u"BtnGoBack") w.Value(3, "Cancel", QStringLiteral("True"));
        w.Value(3, "OnClick", QLatin1String(b.Handler));
        w.End(2);
    }
    w.End(1);

    w.Object(1, QStringLiteral("Record_Image"), "TKvImage");
    w.Value(2, "Align", QStringLiteral("Bottom"));
    w.Value(2, "Size.Height", QStringLiteral("160"));
    // Starts hidden; SetFormOptions shows it when the table's DetailAddImage option is on.
    w.Value(2, "Visible", QStringLiteral("False"));
    w.Value(2, "OnClick", QStringLiteral("Record_ImageClick"));
    w.End(1);
    // Stays hidden. It just holds the placeholder bitmap drawn in DoCreate, which is copied into
    // Record_Image when the form is cleared or a picture is about to load.
    w.Object(1, QStringLiteral("DefaultImage"), "TImage");
    w.Value(2, "Visible", QStringLiteral("False"));
    w.End(1);

    w.Object(1, QStringLiteral("PageControl"), "TTabControl");
    w.Value(2, "Align", QStringLiteral("Client"));
    for (const TRecordDetailKind& kind : RecordDetailKinds()) {
        w.Object(2, kind.TabName, "TTabItem");
        // A provisional title: PageControlShowPage puts PageTitle over it when the tab is shown.
        w.Text(3, "Text", kind.Stem);
        // The grid belongs to one tab, yet BindDesignedControls asks for it whatever kind is
        // opened, so the thread details' kind must stay in the list of kinds.
        if (kind.Kind == ftThreadDetails) {
            w.Object(3, QStringLiteral("StringGridDetail"), "TStringGrid");
            w.Value(4, "Align", QStringLiteral("Bottom"));
            w.Value(4, "Size.Height", QStringLiteral("180"));
            w.Value(4, "OnCellClick", QStringLiteral("StringGridDetailCellClick"));
            w.End(3);
        }
        // Swaps the first three characters of the tab's name for Scr: a tab named TabItems would
        // hold ScrItems.
        w.Object(3, QStringLiteral("Scr") + kind.TabName.mid(3), "TVertScrollBox");
        w.Value(4, "Align", QStringLiteral("Client"));
        // Restarts for each tab, since Position.Y is measured inside that tab's own scroll box.
        int order = 0;
        for (const TDesignedInput& input : DesignedInputs(kind.Kind)) w.Input(4, kind, input, order++);
        w.End(3);
        w.End(2);
    }
    w.End(1);
    w.End(0);
    return w.Result();
}

// Finds a designed component and stores it in a field of the form, which does not own it through
// that field. A missing name and a component of another class both end in the exception, so a
// mismatch between design and class shows at creation and not later as a null pointer.
template <class T> void BindDetailControl(T_FrmBaseTemplateXDetail* form, T*& field, const char* name) {
    field = ObjectAs<T>(form->FindComponent(QString::fromLatin1(name)));
    if (!field) throw Exception(QStringLiteral("The detail form's design has no %1").arg(QLatin1String(name)));
}

} // namespace

// The static's initialiser runs on the first call and later calls skip it, so the text is built
// once however many forms are made. If it throws, the next call tries again.
void RegisterRecordDetailDesign() {
    static const bool registered = [] {
        // Form text names classes as strings, so each class the design writes has to be in this
        // list; a new control class in DetailDesign needs its entry here.
        RegisterClasses({TToolBar::StaticClass(), TButton::StaticClass(), TKvButton::StaticClass(),
                         TKvImage::StaticClass(), TImage::StaticClass(), TTabControl::StaticClass(),
                         TTabItem::StaticClass(), TVertScrollBox::StaticClass(), TKvLayout::StaticClass(),
                         TKvLabel::StaticClass(), TKvSkinFMXEdit::StaticClass(), TSkinFMXMemo::StaticClass(),
                         TKvProComboBox::StaticClass(), TComboBox::StaticClass(),
                         TUxDateTimePicker::StaticClass(), TStringGrid::StaticClass()});
        RegisterFormResource(T_FrmBaseTemplateXDetail::StaticClass(), DetailDesign());
        return true;
    }();
    (void)registered;
}

// Fills the fields that the other methods use without a null check, so it has to come first in
// DoCreate. The inputs get no fields here; they are found by name when needed, as they differ by
// kind.
void T_FrmBaseTemplateXDetail::BindDesignedControls() {
    BindDetailControl(this, LytTopBar, "LytTopBar");
    BindDetailControl(this, BtnGoBack, "BtnGoBack");
    BindDetailControl(this, BtnPostDetail, "BtnPostDetail");
    BindDetailControl(this, BtnAddNewRecord, "BtnAddNewRecord");
    BindDetailControl(this, BtnDelete, "BtnDelete");
    BindDetailControl(this, PageControl, "PageControl");
    BindDetailControl(this, StringGridDetail, "StringGridDetail");
    BindDetailControl(this, Record_Image, "Record_Image");
    BindDetailControl(this, DefaultImage, "DefaultImage");
}

// Null when the kind has no entry or its tab was not found. Callers take that as nothing to show.
TTabItem* T_FrmBaseTemplateXDetail::KindTab(TFormTemplate AKind) const {
    const TRecordDetailKind* kind = RecordDetailKind(AKind);
    return kind ? ObjectAs<TTabItem>(FindComponent(kind->TabName)) : nullptr;
}

} // namespace kv
