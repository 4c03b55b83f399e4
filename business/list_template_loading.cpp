// Loading a list screen: the panels of the display type and list object,
// the filter and order sent to the kind's list procedure (or a custom
// list's own source), the calling record's local filter, the items built
// from the records (a long footer making its item higher), the local sort,
// the search and its count.
#include "business/list_template_form.h"

#include "business/list_template_kinds.h"
#include "cloud/business_procedures.h"
#include "cloud/main_thread.h"
#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/base/text_helpers.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/json_query.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/task_pool.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panels.h"
#include "platform/ui/text.h"
#include "wrappers/ui/pro_list_view.h"

#include <QThread>
#include <QThreadPool>
#include <cmath>

namespace kv {

namespace {

// Gives an empty text for a column name that is empty or that the dataset lacks, so a list can be
// filled from procedures that return only some of the MAINVIEW columns.
QString ListRecordText(TDataSet* data, const QString& column) {
    TField* field = column.isEmpty() ? nullptr : data->FindField(column);
    return field ? field->AsString() : QString();
}

bool IsBasketDisplay(TFormDisplayType type) {
    return type == fdtBasket || type == fdtBasketPopup;
}

} // namespace

// The index is stored as the item's IMG_SYMBOL. An unknown or empty name falls to 0, the same
// index as kvCBlue, so an item gets a valid index whatever the record holds.
int SymbolColorIndex(const QString& AColorName) {
    if (AColorName == QLatin1String("kvCBlue")) return 0;
    if (AColorName == QLatin1String("kvCGreen")) return 1;
    if (AColorName == QLatin1String("kvCRed")) return 2;
    if (AColorName == QLatin1String("kvCYellow")) return 3;
    return 0;
}

// The match is case-sensitive and the new ending is in capitals, so a link already changed is not
// changed again. With the suffix _S, a/b.jpg becomes a/b_S.JPG, while a/b.png and an empty link
// come back as they were.
QString ListPictureLink(const QString& ALink, const QString& ASizeSuffix) {
    QString link = ALink;
    return link.replace(QStringLiteral(".jpg"), ASizeSuffix + QStringLiteral(".JPG"));
}

// Every full load goes through here, the refresh handlers included. The order matters: panels
// first, then the dataset, then the local filter on it, and the fill last, because FillDataToLists
// shows just what the dataset lets through at that moment.
void T_FrmBaseTemplateForm::LoadFormOnStyle(TFormDisplayType ADisplayType) {
    // The display type picks the panels, then the list object, which wins.
    switch (ADisplayType) {
    case fdtNone:
    case fdtSingle:
    case fdtGuide:
        FormListView->SetVisible(true);
        FormListBasket->SetVisible(false);
        RecBottomBar->SetVisible(false);
        LytProListView->SetVisible(false);
        break;
    case fdtBasket:
    case fdtBasketPopup:
        FormListBasket->SetVisible(true);
        RecBottomBar->SetVisible(true);
        FormListView->SetVisible(false);
        LytProListView->SetVisible(false);
        break;
    default: break;
    }
    if (CallListObject == loDefault) {
        FormListView->SetVisible(true);
        FormListBasket->SetVisible(false);
        RecBottomBar->SetVisible(false);
        LytProListView->SetVisible(false);
    } else if (CallListObject == loProListView) {
        LytProListView->SetVisible(true);
        FormListBasket->SetVisible(false);
        RecBottomBar->SetVisible(false);
        FormListView->SetVisible(false);
        ImgRefresh->SetVisible(false);
        PrepareProList();
    }
    // Kept before the fill, which reads it to choose the list that gets the items; the refresh
    // handlers pass it back in to repeat the load.
    CallDisplayType = ADisplayType;

    // The condition 1=1 holds for every record and gives the order clause something to follow, as
    // in 1=1 ORDER BY Thread_Name DESC. A QueryFilter from the open parameters replaces the whole
    // text, the order included, so it has to bring its own order if it needs one.
    QString filter = QStringLiteral("1=1") + GetSortOrderStrForSQL();
    if (CustomOpenParams && !CustomOpenParams->QueryFilter.isEmpty()) filter = CustomOpenParams->QueryFilter;

    TKvaApp* app = AppObject();
    if (CallTemplate == ftBaseCustoms) {
        // The result text is shared through the application object. It is emptied first so that a
        // list with neither a procedure nor a source, or a procedure that writes nothing, does not
        // show the records of an earlier call.
        if (app && app->FCommonResultJSON) app->FCommonResultJSON->Clear();
        if (CustomOpenParams && !CustomOpenParams->CustomDataProcedureName.isEmpty()) {
            if (app) app->ExecProjectProcedure(CustomOpenParams->CustomDataProcedureName, this, QString());
        } else if (CustomOpenParams && CustomOpenParams->CustomDataSource) {
            TKvJSONQuery* source = CustomOpenParams->CustomDataSource;
            if (CustomOpenParams->CustomDataSourceDirectRefreshable) source->Refresh();
            // The source is passed on as JSON text and not as a dataset. The form then builds a
            // dataset of its own below, which it can filter, sort and delete without touching the
            // caller's.
            if (app && app->FCommonResultJSON) app->FCommonResultJSON->SetText(source->GetJSONString());
        }
        delete LoadFormDataQry;
        LoadFormDataQry = JsonToQuery(app && app->FCommonResultJSON ? app->FCommonResultJSON->Text() : QString());
    } else if (TListRecordsLoader load = ListTemplateKind(CallTemplate).LoadRecords) {
        delete LoadFormDataQry;
        LoadFormDataQry = load(QString(), filter);
    }

    // Basket displays need the threads as well, narrowed to those that refer to a record of this
    // kind. With the GUID field Item_GUID the filter reads NOT Thread_Item_GUID IS NULL. The
    // loader can return null, hence the test before filtering.
    if (IsBasketDisplay(ADisplayType)) {
        delete FormThreadDataQry;
        FormThreadDataQry = ListProjectThreads(QString(), BackFormSelectedFilter);
        if (FormThreadDataQry) {
            FormThreadDataQry->SetFilter(QStringLiteral(" NOT Thread_") + FormGUIDFieldName +
                                         QStringLiteral(" IS NULL "));
            FormThreadDataQry->SetFiltered(true);
        }
    }

    // Applies when the calling form handed over a record. The base condition drops rows without a
    // GUID of their own; ffoDoFilter adds that the reference field equals the caller's GUID, and
    // ffoDoFilterWithEmpty also lets through rows whose reference is null. Any other option leaves
    // the base condition alone. The brackets around the OR keep the GUID condition in force for
    // both of its halves.
    if (!BackFormGUIDFiledValue.isEmpty() && LoadFormDataQry) {
        LoadFormDataQry->SetFiltered(false);
        QString local = QStringLiteral(" NOT ") + FormGUIDFieldName + QStringLiteral(" IS NULL ");
        const QString guid = QuotedWide(BackFormGUIDFiledValue);
        if (CallFilterOption == ffoDoFilter)
            local += QStringLiteral(" AND ") + FormReferenceFieldName + QLatin1Char('=') + guid;
        else if (CallFilterOption == ffoDoFilterWithEmpty)
            local += QStringLiteral(" AND (") + FormReferenceFieldName + QLatin1Char('=') + guid +
                     QStringLiteral(" OR ") + FormReferenceFieldName + QStringLiteral(" IS NULL)");
        // The filter text is changed while filtering is off and switched on afterwards, so the
        // dataset is filtered once, by the finished condition.
        LoadFormDataQry->SetFilter(local);
        LoadFormDataQry->SetFiltered(true);
    }

    FillDataToLists();
}

// The result starts with a space because it is appended straight to a condition. With no field
// chosen, or an index past the values, it is empty and the service decides the order. The Values
// list holds the column names, and a direction tag other than :D means ascending.
QString T_FrmBaseTemplateForm::GetSortOrderStrForSQL() const {
    const int index = CmbSortField->ItemIndex();
    if (index < 0 || index >= CmbSortField->Values()->Count()) return QString();
    QString order = QStringLiteral(" ORDER BY ") + CmbSortField->Values()->Strings(index);
    if (SortDirectionTag == QLatin1String(":D")) order += QStringLiteral(" DESC");
    return order;
}

// Empties all three lists whichever is showing, since the display type may have changed since the
// last fill. A list without items is left alone.
void T_FrmBaseTemplateForm::ClearLists() {
    if (FormListBasket->Count() > 0) {
        FormListBasket->BeginUpdate();
        FormListBasket->Clear();
        FormListBasket->EndUpdate();
        FormListBasket->SetTag(0);
    }
    if (FormListView->Items()->Count() > 0) {
        FormListView->Items()->Clear();
        // The selection and the scroll position belong to the items just removed and would
        // otherwise carry over to the new ones.
        FormListView->SetItemIndex(-1);
        FormListView->SetScrollViewPos(0);
    }
    if (FormProlistView->Items()->Count() > 0) FormProlistView->ClearList();
    FProPictureLinks.clear();
}

// Rebuilds the visible list from LoadFormDataQry without asking the cloud. Reading starts at the
// dataset's current record and ends at Eof, so a caller that reuses a dataset must go back to the
// first record beforehand. A null or inactive dataset leaves the lists empty.
void T_FrmBaseTemplateForm::FillDataToLists() {
    ClearLists();
    // Pictures of the items before arrive nowhere; this fill's are tried anew.
    ++FFillNumber;
    FFailedPictureLinks.clear();
    FPictureFailure = nullptr;
    FPictureFailureReported = false;
    LblRecordCount->SetTag(0);
    FormListView->CanSwipeDelete = ParamEditRecordIsActive;
    TKvJSONQuery* data = LoadFormDataQry;
    if (!data || !data->Active()) return;
    FFilling = true;
    // Decided once for the whole fill: the option must be on and the dataset must have the link
    // column. Otherwise the links stay empty and no picture is requested.
    const bool withPictures = ParamImageInListView && data->IfFieldExists(QStringLiteral("MetaFile_LINK"));
    for (; !data->Eof(); data->Next()) {
        TPListViewInfo info;
        info.Rec_GUID = ListRecordText(data, FormGUIDFieldName);
        info.Rec_Name = ListRecordText(data, FormNameFieldName);
        info.Rec_Code = ListRecordText(data, FormCodeFieldName);
        info.Rec_TEXT = ListRecordText(data, QStringLiteral("MAINVIEW_TEXT"));
        // The name stands in for a missing main text, so the item has something to show and
        // something for the search to match.
        if (info.Rec_TEXT.isEmpty()) info.Rec_TEXT = info.Rec_Name;
        info.Rec_SUBTEXT = ListRecordText(data, QStringLiteral("MAINVIEW_SUBTEXT"));
        info.Rec_TOPTEXT = ListRecordText(data, QStringLiteral("MAINVIEW_TOPTEXT"));
        info.Rec_CENTERTEXT = ListRecordText(data, QStringLiteral("MAINVIEW_CENTERTEXT"));
        info.Rec_BOTTOMTEXT = ListRecordText(data, QStringLiteral("MAINVIEW_BOTTOMTEXT"));
        info.Rec_SYMBOLIMAGE = ListRecordText(data, QStringLiteral("MAINVIEW_IMAGE"));
        info.Rec_FOOTERTEXT = ListRecordText(data, QStringLiteral("MAINVIEW_FOOTERTEXT"));
        if (withPictures) info.Rec_MetaFile_LINK = ListRecordText(data, QStringLiteral("MetaFile_LINK"));
        info.Rec_MetaFile_LINK = ListPictureLink(info.Rec_MetaFile_LINK, ParamImageSizeInListView);

        const bool lists = CallDisplayType == fdtNone || CallDisplayType == fdtSingle || CallDisplayType == fdtGuide;
        if (lists && CallListObject == loDefault) AddStandardItem(info);
        if (lists && CallListObject == loProListView) AddProItem(info);
        if (CallDisplayType == fdtBasket) AddBasketRow(info);
        // The label's tag is the running count and its text follows it. A later search changes
        // only the text, so the tag keeps the number of records filled in.
        LblRecordCount->SetTag(LblRecordCount->Tag() + 1);
        LblRecordCount->SetText(QString::number(LblRecordCount->Tag()));
    }
    // Lowered before the report, so that ReportPictureFailure runs with the fill already marked as
    // over.
    FFilling = false;
    ReportPictureFailure();
}

// Adds one record to the standard list. Values set with SetData belong to this item, while changes
// made through look are made to the template. The update bracket holds back redrawing until the
// item is complete, so each path through the method has to reach EndUpdate.
void T_FrmBaseTemplateForm::AddStandardItem(const TPListViewInfo& AInfo) {
    TItemAppearanceObjects* look = FormListView->ItemAppearanceObjects();
    FormListView->BeginUpdate();
    TListViewItem* item = FormListView->Items()->Add();
    item->SetData(QStringLiteral("MAIN_TEXT"), AInfo.Rec_TEXT);
    item->SetData(QStringLiteral("SUB_TEXT"), AInfo.Rec_SUBTEXT);
    item->SetData(QStringLiteral("SIDE_TEXT_TOP"), AInfo.Rec_TOPTEXT);
    item->SetData(QStringLiteral("SIDE_TEXT_CENTER"), AInfo.Rec_CENTERTEXT);
    item->SetData(QStringLiteral("SIDE_TEXT_BOTTOM"), AInfo.Rec_BOTTOMTEXT);
    item->SetData(QStringLiteral("IMG_SYMBOL"), SymbolColorIndex(AInfo.Rec_SYMBOLIMAGE));
    // Two values share the one detail text, as in G1;C7. The GUID comes first, so a reader can
    // take it as the part before the first semicolon.
    item->SetDetail(AInfo.Rec_GUID + QLatin1Char(';') + AInfo.Rec_Code);
    item->SetData(QStringLiteral("FOOTER_TEXT"), AInfo.Rec_FOOTERTEXT);
    // The item text is what the list's own search looks at.
    item->SetText(AInfo.Rec_TEXT);

    // Template changes reach every item: each is made only when it changes
    // something, or a fill would visit every item once per record.
    TTextObjectAppearance* edit = look->Find(QStringLiteral("BTN_EDIT"));
    if (edit->Visible() != ParamEditRecordIsActive) edit->SetVisible(ParamEditRecordIsActive);
    if (ParamEditRecordIsActive) {
        // The button carries the GUID of its own record, so a press can be matched to a record
        // without consulting the selection.
        item->SetData(QStringLiteral("BTN_EDIT.TagString"), AInfo.Rec_GUID);
        edit->DefaultText = LocalizeText(QStringLiteral("Edit|Düzenle"));
    }
    if (ParamImageInListView && !AInfo.Rec_MetaFile_LINK.isEmpty()) {
        TTextObjectAppearance* picture = look->Find(QStringLiteral("IMG_CONTENT"));
        picture->Width = 50;
        picture->Height = 50;
        item->SetData(QStringLiteral("IMG_CONTENT.TagString"), AInfo.Rec_MetaFile_LINK);
        TListItemText* content = item->Objects()->FindDrawable(QStringLiteral("IMG_CONTENT"));
        // The callback keeps a bare pointer to this item's drawable, so it must not run once
        // ClearLists has removed the item. It assigns the picture to a new bitmap, which leaves
        // the item independent of the one passed in, and then repaints because the picture may
        // arrive after the fill has drawn the list.
        ShowItemPicture(item, AInfo.Rec_MetaFile_LINK, [this, content](TBitmap* picture) {
            auto* copy = new TBitmap;
            copy->Assign(picture);
            content->SetBitmap(copy);
            FormListView->Repaint();
        });
        // These changes are to the template as well: a single record with a picture hides the
        // centre text and moves the main and sub texts to 80 for all items, which keeps the texts
        // of the column aligned.
        if (TTextObjectAppearance* centre = look->Find(QStringLiteral("SIDE_TEXT_CENTER")); centre->Visible())
            centre->SetVisible(false);
        look->Find(QStringLiteral("MAIN_TEXT"))->PlaceOffsetX = 80;
        look->Find(QStringLiteral("SUB_TEXT"))->PlaceOffsetX = 80;
    }
    FormListView->EndUpdate();
}

// Turns the direction and sorts the records already loaded, with no call to the cloud. The new
// direction also goes into the order clause of the next full load through GetSortOrderStrForSQL. A
// press from any state but :D gives :D, so the first press on an unset tag sorts descending.
void T_FrmBaseTemplateForm::BtnSortDataClick(TObject*) {
    if (!LoadFormDataQry || LoadFormDataQry->IsEmpty()) return;
    if (SortDirectionTag == QLatin1String(":D")) {
        SortDirectionTag = QStringLiteral(":A");
        SortButtonImageIndex = 0;
    } else {
        SortDirectionTag = QStringLiteral(":D");
        SortButtonImageIndex = 1;
    }
    BtnSortData->SetStyleLookup(SortButtonImageIndex == 0 ? QStringLiteral("sortascendingtoolbutton")
                                                          : QStringLiteral("sortdescendingtoolbutton"));
    const int index = CmbSortField->ItemIndex();
    if (index >= 0 && index < CmbSortField->Values()->Count()) {
        // The index name is the column followed by the tag, for example Thread_Name:D.
        LoadFormDataQry->SetIndexFieldNames(CmbSortField->Values()->Strings(index) + SortDirectionTag);
        // The previous fill left the dataset at its end; without this step the next fill would
        // find no records.
        LoadFormDataQry->First();
    }
    FillDataToLists();
}

void T_FrmBaseTemplateForm::CmbSortFieldChange(TObject*) {
    // Setting up the form can change the combo box by itself. The guard keeps such changes, and a
    // cleared choice, from starting a sort.
    if (FormInSetupProgress || CmbSortField->ItemIndex() < 0) return;
    BtnSortDataClick(BtnSortData);
}

void T_FrmBaseTemplateForm::ImgRefreshClick(TObject*) {
    LoadFormOnStyle(CallDisplayType);
}

void T_FrmBaseTemplateForm::FormListViewPullRefresh(TObject*) {
    // A pull counts as a refresh only at the top of the list; further down it is ordinary
    // scrolling.
    if (FormListView->ScrollViewPos() <= 0) LoadFormOnStyle(CallDisplayType);
}

void T_FrmBaseTemplateForm::FormProlistViewPullDownRefresh(TObject*) {
    LoadFormOnStyle(CallDisplayType);
    // Called after the load has returned, so the list's refresh indicator lasts as long as the
    // load.
    FormProlistView->StopPullDownRefresh();
}

void T_FrmBaseTemplateForm::FormListViewFilter(TObject*, const QString& AFilter, const QString& AValue,
                                               bool& Accept) {
    // Both sides are put in capitals, so case does not matter, and the text may match anywhere in
    // the value. An empty filter accepts every item.
    Accept = AFilter.isEmpty() || UpperCase(AValue).contains(UpperCase(AFilter));
}

// Adds the height of one line to that of the wrapped text, so the last line is not cut off. Each
// part is rounded by itself: a text of 47.6 and a line of 15.2 give 48 + 15 = 63. Font size 12 is
// used when the template has no footer.
float T_FrmBaseTemplateForm::MeasureFooterHeight(const QString& AText) const {
    const TTextObjectAppearance* look = FormListView->ItemAppearanceObjects()->Find(QStringLiteral("FOOTER_TEXT"));
    TFont font;
    font.SetSize(look ? look->FontSize : 12);
    const float width = FormListView->ItemContentWidth();
    const TSizeF text = MeasureTextSize(AText, font, true, width);
    const TSizeF line = MeasureTextSize(QStringLiteral("m"), font, false, width);
    return std::round(text.cy) + std::round(line.cy);
}

void T_FrmBaseTemplateForm::FormListViewUpdateObjects(TObject*, TListViewItem* AItem) {
    TListItemText* footer = AItem->Objects()->FindDrawable(QStringLiteral("FOOTER_TEXT"));
    if (!footer) return;
    // Only a footer of more than 50 characters gets room of its own. A measured height of 63 makes
    // the item 63 + 90 = 153 high. The other branch puts both heights back to 0, so nothing
    // remains from an earlier, longer text.
    if (footer->Text.size() > 50) {
        footer->Height = MeasureFooterHeight(footer->Text);
        AItem->SetHeight(std::round(footer->Height) + 90);
    } else {
        footer->Height = 0;
        AItem->SetHeight(0);
    }
}

void T_FrmBaseTemplateForm::OnSearchBoxChangeTracking(TObject* Sender) {
    // The list filters itself first; the count shows what is left.
    FListViewSearchFilter(Sender);
    // The wait of 200 milliseconds happens in a pool thread, so typing is not held up. The pool
    // task only passes the form's pointer along; the pointer is used on the main thread, after the
    // weak reference has shown that the form still exists. Each change starts its own task, and
    // each reads the count at the time it runs, so the last one leaves the current number.
    std::weak_ptr<bool> alive = FAlive;
    TaskPool().start([this, alive] {
        QThread::msleep(200);
        QueueOnMainThread([this, alive] {
            if (alive.expired()) return;
            LblRecordCount->SetText(QString::number(FormListView->ShownItems().size()));
        });
    });
}

} // namespace kv
