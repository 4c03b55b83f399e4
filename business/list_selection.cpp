// A tapped record of a list screen: the click lock, what the click landed
// on (the edit button, the picture, the record), the selection (the form's
// values, the selected-record context, the record's filter), the selection
// hook, and where the choice leads by display type and kind.
#include "business/list_screen_routes.h"
#include "business/list_template_form.h"
#include "business/thread_form.h"

#include "cloud/forms/template_screen.h"
#include "cloud/main_thread.h"
#include "cloud/project_params.h"
#include "cloud/selected_info.h"
#include "environment/application_object.h"
#include "environment/selected_info.h"
#include "platform/base/text_helpers.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_list_view.h"
#include "platform/rtl/task_pool.h"
#include "platform/ui/list_view.h"
#include "platform/ui/timer.h"
#include "shell/progress_screen.h"

#include <QThread>
#include <QThreadPool>

namespace kv {

// The table is made on the first call and the same object is returned by reference afterwards, so
// a screen installs or replaces an entry by assigning to it. Entries not set here start empty,
// which is why callers test an entry before they call it.
TListScreenRoutes& ListScreenRoutes() {
    static TListScreenRoutes routes = [] {
        TListScreenRoutes r;
        r.ShowThreadForm = [](T_FrmBaseTemplateForm* AList) {
            // The shower is looked up at the time of the click, so one installed after this table
            // was made is used too.
            if (ThreadFormShower()) ThreadFormShower()(AList);
        };
        r.TransferGuideValues = [](T_FrmBaseTemplateForm* AList) {
            // The thread form takes the pick from the selected-record context.
            TCommonCustomForm* back = AList ? AList->BackForm : nullptr;
            // The calling form may have been closed while the list was open, so it is tested for
            // being alive before its type is asked. A form that is not a thread form takes nothing
            // here.
            if (auto* thread = IsLiveObject(back) ? ObjectAs<TFrmThread>(back) : nullptr) {
                thread->FillSelectedInfo(ftNone);
                thread->Show();
            }
        };
        return r;
    }();
    return routes;
}

void T_FrmBaseTemplateForm::FormListViewItemClickEx(TObject*, int ItemIndex, const TPointF&,
                                                    TListItemText* ItemObject) {
    if (wasFormItemClicked) return;
    // Tested before the lock is set: a bad index would otherwise lock the list without starting
    // the timer that frees it.
    if (ItemIndex < 0 || ItemIndex >= FormListView->Items()->Count()) return;
    wasFormItemClicked = true;
    // A pick list takes one click: it hides after it.
    if (CallDisplayType != fdtGuide) {
        // The timer is made at the first click and reused by later ones; only the counter starts
        // again from 0.
        if (!timerForClick) {
            timerForClick = new TTimer(this);
            timerForClick->SetInterval(100);
            timerForClick->SetOnTimer(TNotifyEvent::Bind<&T_FrmBaseTemplateForm::TimerForClickTimer>(this));
        }
        FClickLockMs = 0;
        timerForClick->SetEnabled(true);
    }
    TListViewItem* item = FormListView->Items()->Item(ItemIndex);
    const QString object = ItemObject ? ItemObject->Name() : QString();
    if (object == QLatin1String("BTN_EDIT")) {
        // The edit button carries the record's key in its own tag, so the item's Detail is not
        // taken apart here.
        OpenRecordForEdit(item->Data(QStringLiteral("BTN_EDIT.TagString")).AsString());
    } else if (object == QLatin1String("IMG_CONTENT")) {
        const QString link = item->Data(QStringLiteral("IMG_CONTENT.TagString")).AsString();
        if (ParamImageInListView && !link.isEmpty()) OpenListPicture(link);
    } else {
        ListItemClicked(item);
    }
}

// Each tick adds 100 ms, so the tenth reaches 1000, frees the list for the next click and stops
// the timer.
void T_FrmBaseTemplateForm::TimerForClickTimer(TObject*) {
    FClickLockMs += 100;
    if (FClickLockMs < 1000) return;
    wasFormItemClicked = false;
    FClickLockMs = 0;
    timerForClick->SetEnabled(false);
}

void T_FrmBaseTemplateForm::SetSelectedValues(const QString& AGuid, const QString& ACode, const QString& AName) {
    FormGUIDFieldValue = AGuid;
    FormCodeFieldValue = ACode;
    FormNameFieldValue = AName;
    // Mind the order: the context takes GUID, name and code, while this method takes GUID, code
    // and name.
    if (TPSelectedInfo* info = GlobalSelectedInfo()) SetSelectedRecord(*info, CallTemplate, AGuid, AName, ACode);
}

void T_FrmBaseTemplateForm::ListItemClicked(TListViewItem* AItem) {
    if (!AItem) return;
    // The key "A1;100" gives GUID "A1" and code "100". Both overloads end in RecordClicked, so the
    // plain and the Pro list select in the same way.
    const QString key = AItem->Detail().trimmed();
    RecordClicked(TextBefore(key, QStringLiteral(";")), TextAfter(key, QStringLiteral(";")),
                  AItem->Data(QStringLiteral("MAIN_TEXT")).AsString());
}

void T_FrmBaseTemplateForm::ListItemClicked(TSkinItem* AItem) {
    if (!AItem) return;
    const QString key = AItem->DataJsonStr.trimmed();
    RecordClicked(TextBefore(key, QStringLiteral(";")), TextAfter(key, QStringLiteral(";")), AItem->Caption.trimmed());
}

void T_FrmBaseTemplateForm::RecordClicked(const QString& AGuid, const QString& ACode, const QString& AName) {
    const QString hook =
        GetProjectParam(fFormTemplateName() + QStringLiteral(".SCRIPT.ListView"), QStringLiteral("OnBeforeClick")).Value_Text;
    TKvaApp* app = AppObject();

    // A list of this display type leads nowhere by itself: only its hook runs, directly and
    // without the overlay. Without a hook the click leaves the selection as it was.
    if (CallDisplayType == fdtNone) {
        if (hook.isEmpty()) return;
        SetSelectedValues(AGuid, ACode, AName);
        if (app) app->FResumeLocalEvent = true;
        RunFormScript(hook);
        return;
    }

    ShowProgressScreen(FrmProgressScreenBaseTemplate, this);
    // The selection runs on the user-interface thread after a short pause
    // that lets the overlay show; a screen closed meanwhile is left alone.
    // The task hands it over without waiting for it: a user-interface
    // thread that waits for the pool (the client ending) would otherwise
    // wait for a task that waits for it.
    std::weak_ptr<bool> alive = FAlive;
    // The texts are captured by value because this method has returned by the time they are used.
    // The weak pointer does not keep the form alive; it only tells whether it still exists, so it
    // must be tested before anything is done through the captured form.
    TaskPool().start([this, alive, AGuid, ACode, AName, hook] {
        QThread::msleep(50);
        QueueOnMainThread([this, alive, AGuid, ACode, AName, hook] {
            if (alive.expired()) return;
            try {
                SelectListRecord(AGuid, ACode, AName, hook);
            } catch (...) {
                // Tested again because the selection runs a script and opens other screens, and
                // the form may be gone by now. The overlay is taken down on this path as well, and
                // the error goes on to the caller.
                if (!alive.expired()) HideProgressScreen(FrmProgressScreenBaseTemplate);
                throw;
            }
            if (!alive.expired()) HideProgressScreen(FrmProgressScreenBaseTemplate);
        });
    });
}

// The order matters: the values and the selected data set come first so that the hook's script can
// read them, and the route comes last so that the script can still stop it.
void T_FrmBaseTemplateForm::SelectListRecord(const QString& AGuid, const QString& ACode, const QString& AName,
                                             const QString& AHook) {
    SetSelectedValues(AGuid, ACode, AName);
    FormSelectedFilter = FormGUIDFieldName + QStringLiteral(" = ") + QuotedWide(AGuid);
    TKvaApp* app = AppObject();
    if (app && LoadFormDataQry) {
        if (CallDisplayType == fdtSingle) app->RzAssignToSelectedItemDataSet(LoadFormDataQry, FormSelectedFilter);
        if (CallDisplayType == fdtGuide) app->RzAssignToSelectedItemDataSetGuide(LoadFormDataQry, FormSelectedFilter);
    }
    if (!AHook.isEmpty()) {
        // Set anew before each run, so that a false left by an earlier script does not stop this
        // click.
        if (app) app->FResumeLocalEvent = true;
        RunFormScript(AHook);
        // A script that clears the flag keeps the list where it is: the record stays selected, but
        // no screen opens and a pick list is not hidden.
        if (app && !app->FResumeLocalEvent) return;
    }
    const TListScreenRoutes& routes = ListScreenRoutes();
    // The kind of list goes before the display type: a pick list of one of these two kinds also
    // leads to the answers and is not hidden.
    if (CallTemplate == ftThreadsView || CallTemplate == ftPollquizs) {
        if (routes.ShowPollquizAnswers) routes.ShowPollquizAnswers(this);
    } else if (CallDisplayType == fdtSingle) {
        if (routes.ShowThreadForm) routes.ShowThreadForm(this);
    } else if (CallDisplayType == fdtGuide) {
        // The values are handed over while the list still shows; it hides afterwards even when
        // there is no form to take them.
        GuideValuesTransferToBackForm();
        Hide();
    }
}

void T_FrmBaseTemplateForm::GuideValuesTransferToBackForm() {
    if (!BackForm) return;
    if (ListScreenRoutes().TransferGuideValues) ListScreenRoutes().TransferGuideValues(this);
}

} // namespace kv
