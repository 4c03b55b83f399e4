// The basket of a list screen: one row per record with five amount edits
// (style "LytItemBasket" of the form's style book), filled from the thread
// rows of the calling record; the total of the amounts; and the post, which
// writes each row into its thread row (or a new one) and saves them.
#include "business/list_template_form.h"
#include "business/screen_hand_over.h"

#include "cloud/business_procedures.h"
#include "cloud/project_params.h"
#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "environment/script_runner.h"
#include "environment/selected_info.h"
#include "languages/language_detection.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/base/text_helpers.h"
#include "platform/base/typed_numbers.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/reflection_values.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/style_book.h"
#include "shell/result_frames.h"

namespace kv {

namespace {

// What the amount edits let be typed; their comma is the decimal mark.
const QString kBasketCharacters = QStringLiteral("0123456789,");

// The five edits of a row, top to bottom, with their thread columns.
struct TBasketEdit {
    const char* Name;
    const char* Prompt;
    const char* Column;
    int TabOrder;
};
const TBasketEdit kBasketEdits[] = {
    {"EdtQuantity", "Quantity", "Thread_Quantity", 4}, {"EdtPiece", "Piece", "Thread_Piece", 3},
    {"EdtPrice", "Price", "Thread_Price", 1},          {"EdtDiscount", "Discount", "Thread_Discount", 2},
    {"EdtAmount", "Amount", "Thread_Amount", 0},
};

// Controls stacked at the top keep their order by where they stood: each
// starts below the last (at AIndex x its height).
TLabel* NewBasketLabel(TControl* row, TControl* parent, const char* styleName, TAlignLayout align, float height,
                       float fontSize, TTextAlign textAlign, int AIndex = 0) {
    auto* label = new TLabel(row);
    label->SetParent(parent);
    label->SetStyleName(QLatin1String(styleName));
    if (height > 0) label->SetBounds(0, AIndex * height, label->Width(), height);
    label->SetAlign(align);
    label->SetStyledSettings(label->StyledSettings() - TStyledSettings{TStyledSetting::Size});
    label->Font()->SetSize(fontSize);
    label->SetTextAlign(textAlign);
    label->SetHitTest(false);
    return label;
}

TLayout* NewBasketLayout(TControl* row, const char* styleName, TAlignLayout align, float width) {
    auto* layout = new TLayout(row);
    layout->SetParent(row);
    layout->SetStyleName(QLatin1String(styleName));
    layout->SetAlign(align);
    if (width > 0) layout->SetWidth(width);
    return layout;
}

// The objects of a basket row, 600 x 150: the status circle at the left,
// the texts in the middle, the side texts and the five edits at the right,
// the footer across the bottom.
void BuildBasketRowStyle(TControl* row) {
    TLabel* footer = NewBasketLabel(row, row, "FOOTER_TEXT", TAlignLayout::Bottom, 30, 12, TTextAlign::Leading);
    footer->Margins()->SetLeft(65);
    auto* symbol = new TImage(row);
    symbol->SetParent(row);
    symbol->SetStyleName(QStringLiteral("IMG_SYMBOL"));
    symbol->SetBounds(22, 37, 60, 90);
    symbol->SetHitTest(false);
    TLayout* edits = NewBasketLayout(row, "LytEdits", TAlignLayout::Right, 80);
    edits->Margins()->SetLeft(10);
    edits->Margins()->SetRight(10);
    int index = 0;
    for (const TBasketEdit& e : kBasketEdits) {
        auto* edit = new TEdit(row);
        edit->SetParent(edits);
        edit->SetName(QLatin1String(e.Name));
        edit->SetStyleName(QLatin1String(e.Name));
        edit->SetBounds(0, float(index++) * 22, 80, 22);
        edit->SetAlign(TAlignLayout::Top);
        edit->SetKeyboardType(TVirtualKeyboardType::DecimalNumberPad);
        edit->SetFilterChar(TypedNumberCharacters(kBasketCharacters));
        edit->SetTextAlign(TTextAlign::Trailing);
        edit->SetTabOrder(e.TabOrder);
    }
    TLayout* side = NewBasketLayout(row, "LytSideLabels", TAlignLayout::Right, 150);
    index = 0;
    for (const char* name : {"SIDE_TEXT_TOP", "SIDE_TEXT_CENTER", "SIDE_TEXT_BOTTOM"})
        NewBasketLabel(row, side, name, TAlignLayout::Top, 30, 12, TTextAlign::Trailing, index++);
    TLayout* centre = NewBasketLayout(row, "LytCenter", TAlignLayout::Client, 0);
    centre->Margins()->SetLeft(60);
    NewBasketLabel(row, centre, "SUB_TEXT", TAlignLayout::Bottom, 30, 13, TTextAlign::Leading);
    NewBasketLabel(row, centre, "MAIN_TEXT", TAlignLayout::Client, 0, 18, TTextAlign::Leading);
}

TEdit* BasketEdit(const TListBoxItem* row, const char* name) {
    return ObjectAs<TEdit>(row->FindStyleResource(QLatin1String(name)));
}

bool IsNullWord(const QString& AText) {
    return AText.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// What an edit shows of its thread column: the number as the user's
// settings write it, a text that holds none as it stands.
QString ShownAmount(const TField* AField) {
    if (AField->IsNull()) return QString();
    if (AField->DataType() == ftString || AField->DataType() == ftWideString) return AField->AsString();
    return TypedNumberText(AField->AsFloat());
}

} // namespace

double BasketNumber(const QString& AText) {
    if (IsNullWord(AText)) return 0;
    const TTypedNumber number = ReadTypedNumber(AText, kBasketCharacters);
    return number.IsNumber() ? number.Value : 0;
}

void T_FrmBaseTemplateForm::BuildBasketStyles() {
    StyleBook1 = new TStyleBook(this);
    StyleBook1->SetName(QStringLiteral("StyleBook1"));
    StyleBook1->SetObjectStyle(QStringLiteral("LytItemBasket"), &BuildBasketRowStyle);
    SetStyleBook(StyleBook1);
    FormListBasket->SetItemHeight(150);
    FormListBasket->SetAlternatingRowBackground(true);
}

bool T_FrmBaseTemplateForm::LocateThreadRow(const QString& AGuid) {
    // The row of exactly this record, letter case aside: a prefix or an
    // empty GUID would put the amounts into another record's thread.
    TKvJSONQuery* threads = FormThreadDataQry;
    if (AGuid.isEmpty() || !threads || threads->IsEmpty()) return false;
    TField* link = threads->FindField(QStringLiteral("Thread_") + FormGUIDFieldName);
    if (!link) return false;
    for (threads->First(); !threads->Eof(); threads->Next())
        if (link->AsString().compare(AGuid, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void T_FrmBaseTemplateForm::AddBasketRow(const TPListViewInfo& AInfo) {
    FormListBasket->BeginUpdate();
    auto* row = new TListBoxItem(FormListBasket);
    row->SetParent(FormListBasket);
    row->SetStyleLookup(QStringLiteral("LytItemBasket"));
    row->SetText(AInfo.Rec_Name);
    row->SetTag(0);
    row->SetTagString(AInfo.Rec_GUID + QLatin1Char(';') + AInfo.Rec_Code);
    row->SetStylesData(QStringLiteral("MAIN_TEXT"), AInfo.Rec_TEXT);
    row->SetStylesData(QStringLiteral("SUB_TEXT"), AInfo.Rec_SUBTEXT);
    row->SetStylesData(QStringLiteral("SIDE_TEXT_TOP"), AInfo.Rec_TOPTEXT);
    row->SetStylesData(QStringLiteral("SIDE_TEXT_CENTER"), AInfo.Rec_CENTERTEXT);
    row->SetStylesData(QStringLiteral("SIDE_TEXT_BOTTOM"), AInfo.Rec_BOTTOMTEXT);
    row->SetStylesData(QStringLiteral("FOOTER_TEXT"), AInfo.Rec_FOOTERTEXT);
    row->SetStylesData(QStringLiteral("IMG_SYMBOL.Height"), 16);
    row->SetStylesData(QStringLiteral("IMG_SYMBOL.Width"), 16);
    TBitmap symbol;
    symbol.SetImage(ImgList->Image(SymbolColorIndex(AInfo.Rec_SYMBOLIMAGE)));
    row->SetStylesData(QStringLiteral("IMG_SYMBOL"), ObjectToVariant(&symbol));
    const bool matched = LocateThreadRow(AInfo.Rec_GUID);
    for (const TBasketEdit& e : kBasketEdits) {
        TEdit* edit = BasketEdit(row, e.Name);
        edit->SetTextPrompt(QLatin1String(e.Prompt));
        if (matched)
            if (TField* value = FormThreadDataQry->FindField(QLatin1String(e.Column)))
                edit->SetText(ShownAmount(value));
        edit->OnTyping = TNotifyEvent::Bind<&T_FrmBaseTemplateForm::BasketEditTyping>(this);
    }
    FormListBasket->EndUpdate();
}

void T_FrmBaseTemplateForm::BasketEditTyping(TObject* Sender) {
    auto* typed = ObjectAs<TEdit>(Sender);
    if (!typed || typed->Name() != QLatin1String("EdtAmount")) return;
    double total = 0;
    for (int i = 0; i < FormListBasket->Count(); ++i)
        if (TEdit* amount = BasketEdit(FormListBasket->ListItems(i), "EdtAmount")) total += BasketNumber(amount->Text());
    LblTotal->SetText(LocalizeText(QStringLiteral("Total : |Toplam : ")) + FloatToStr(total));
    LblTotal->SetVisible(true);
}

void T_FrmBaseTemplateForm::FillThreadRowFromBasket(int ARow, TDataSet* AThreads) {
    const TListBoxItem* row = FormListBasket->ListItems(ARow);
    const bool added = AThreads->State() == dsInsert;
    const TPSelectedInfo empty;
    const TPSelectedInfo& info = GlobalSelectedInfo() ? *GlobalSelectedInfo() : empty;
    const auto put = [AThreads](const QString& column, const Variant& value) {
        if (TField* field = AThreads->FindField(column)) field->SetValue(value);
    };
    put(QStringLiteral("Rec_Date"), Variant::Null());
    put(QStringLiteral("Rec_UpDate"), Variant::Null());
    // Where a thread was made stays; a new one is made here.
    if (TKvaApp* app = AppObject(); app && added) put(QStringLiteral("Rec_Location"), app->FLocationValue);
    // A link the context holds no record for keeps what the thread has.
    const std::pair<const char*, const QString&> links[] = {
        {"Thread_Customer_GUID", info.Rec_Customer_GUID}, {"Thread_Product_GUID", info.Rec_Product_GUID},
        {"Thread_Employee_GUID", info.Rec_Employee_GUID}, {"Thread_TType_GUID", info.Rec_Type_GUID},
        {"Thread_Item_GUID", info.Rec_Item_GUID},         {"Thread_Task_GUID", info.Rec_Task_GUID},
        {"Thread_Group_GUID", info.Rec_Group_GUID},       {"Thread_Master_GUID", info.Rec_Master_GUID},
        {"Thread_Activity_GUID", info.Rec_Activity_GUID}, {"Thread_Pollquiz_GUID", info.Rec_Pollquiz_GUID},
    };
    for (const auto& [column, guid] : links)
        if (!guid.isEmpty()) put(QLatin1String(column), guid);
    put(QStringLiteral("Thread_") + FormGUIDFieldName, TextBefore(row->TagString(), QStringLiteral(";")));
    for (const TBasketEdit& e : kBasketEdits) {
        const TEdit* edit = BasketEdit(row, e.Name);
        const QString text = edit ? edit->Text() : QString();
        TField* field = AThreads->FindField(QLatin1String(e.Column));
        // A thread's amount that still shows as it came is not rewritten.
        if (!field || (!added && text == ShownAmount(field))) continue;
        field->SetAsFloat(BasketNumber(text));
    }
    put(QStringLiteral("Thread_Date"), FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), Now()));
}

QString T_FrmBaseTemplateForm::BasketRefusal() const {
    for (int i = 0; i < FormListBasket->Count(); ++i) {
        const TListBoxItem* row = FormListBasket->ListItems(i);
        for (const TBasketEdit& e : kBasketEdits) {
            const TEdit* edit = BasketEdit(row, e.Name);
            if (!edit || IsNullWord(edit->Text())) continue;
            if (ReadTypedNumber(edit->Text(), kBasketCharacters).Kind == TTypedNumber::NotANumber)
                return NotANumberMessage(edit->Text(), row->Text() + QLatin1Char(' ') + edit->TextPrompt(),
                                         kBasketCharacters);
        }
    }
    return QString();
}

QString T_FrmBaseTemplateForm::BuildBasketJson() {
    if (SaveFormDataQry) SaveFormDataQry->EmptyDataSet();
    const auto hasThreads = [this] { return FormThreadDataQry && !FormThreadDataQry->IsEmpty(); };
    for (int i = 0; i < FormListBasket->Count(); ++i) {
        const TListBoxItem* row = FormListBasket->ListItems(i);
        const TEdit* amount = BasketEdit(row, "EdtAmount");
        const bool counted = BasketNumber(amount ? amount->Text() : QString()) > 0;
        TKvJSONQuery* target = nullptr;
        if (hasThreads()) {
            if (LocateThreadRow(TextBefore(row->TagString(), QStringLiteral(";")))) {
                FormThreadDataQry->Edit();
                target = FormThreadDataQry;
            } else if (counted) {
                FormThreadDataQry->Append();
                target = FormThreadDataQry;
            }
        } else if (counted && SaveFormDataQry) {
            SaveFormDataQry->Append();
            target = SaveFormDataQry;
        }
        if (!target) continue;
        FillThreadRowFromBasket(i, target);
        target->Post();
    }
    if (hasThreads()) return FormThreadDataQry->GetJSONString();
    return SaveFormDataQry ? SaveFormDataQry->GetJSONString() : QStringLiteral("[]");
}

void T_FrmBaseTemplateForm::BtnPostClick(TObject*) {
    TKvaApp* app = AppObject();
    const QString module = fFormTemplateName() + QStringLiteral(".SCRIPT.BtnPost");
    const QString hook = GetProjectParam(module, QStringLiteral("OnBeforeClick")).Value_Text;
    if (!hook.isEmpty()) {
        if (app) app->FResumeLocalEvent = true;
        // The hook runs in the environment's scripter, where the form is
        // known under its module name.
        if (NXOScripter* global = ScriptEnvironment().EnvironmentScripter) {
            try {
                global->CheckedCurrentScript()->SetSourceText(hook);
                global->Execute();
            } catch (const Exception& E) {
                ReportScriptException(&E, this,
                                      ScriptReportText(ScriptLanguageCaption(DetectScriptLanguage(hook)), hook,
                                                       fFormTemplateName() + QStringLiteral("Form")));
            }
        }
        if (app && !app->FResumeLocalEvent) {
            RzMes(PostStoppedText(module));
            return;
        }
    }
    // An amount that is no number is not sent as some other one: the rows
    // stay as typed for the user to mend.
    if (const QString refusal = BasketRefusal(); !refusal.isEmpty()) {
        RzMes(refusal);
        return;
    }
    if (!SaveThread(BuildBasketJson())) {
        // The rows keep what was typed: the post can be tried again.
        RzMes(LocalizeText(QStringLiteral("Error|Hata")));
        return;
    }
    ShowSuccessFrame(this, TemplateSuccessScreen, LocalizeText(QStringLiteral("Successfuly|Başarılı")));
    if (CallDisplayType == fdtBasket || CallDisplayType == fdtBasketPopup) {
        delete FormThreadDataQry;
        FormThreadDataQry = ListProjectThreads(QString(), BackFormSelectedFilter);
    }
}

} // namespace kv
