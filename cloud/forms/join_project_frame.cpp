/*
 * Lets the user join a project with a two-part code, typed or taken from the hidden LblQrData
 * label. A complete code enables the button, BtnJoinClick checks its form, and StartJoin sends the
 * request on a worker task. Everything that touches controls goes back to the user-interface
 * thread, where the frame and its list are first checked to be still present. FJoining spans the
 * whole sequence, from the request to the closing of the frame, and keeps a second one from
 * starting.
 */
#include "cloud/forms/join_project_frame.h"

#include "cloud/catalogue.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/project_list_form.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bounds.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "platform/base/localization.h"
#include "platform/base/app_log.h"
#include "platform/base/text_helpers.h"
#include "shell/result_frames.h"

#include <QRegularExpression>

namespace kv {

// Anchored at both ends and for capitals and digits only: "AB12C-9XY0Z" passes, "ab12c-9XY0Z" and
// "AB12C9XY0Z" do not.
bool IsJoinCodeWellFormed(const QString& joinCode) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{5}-[A-Z0-9]{5}$"));
    return pattern.match(joinCode).hasMatch();
}

TFrameJoinProject::TFrameJoinProject(TComponent* owner) : TFrame(owner) {
    SetName(QStringLiteral("joinProject"));
    auto* back = AddControl<TRectangle>(this, this, QStringLiteral("Background"), TAlignLayout::Contents);
    back->Fill()->SetColor(TAlphaColors::White);
    back->Stroke()->SetKind(TBrushKind::None);
    auto* top = AddControl<TLayout>(this, this, QStringLiteral("TopBar"), TAlignLayout::Top, 56);
    BtnCloseFrame = AddControl<TButton>(this, top, QStringLiteral("BtnCloseFrame"), TAlignLayout::Right);
    BtnCloseFrame->SetWidth(44);
    BtnCloseFrame->SetText(QStringLiteral("✕"));
    BtnCloseFrame->SetCancel(true);
    SetControlMargins(BtnCloseFrame, 0, 8, 12, 8);
    LblTitle = AddControl<TLabel>(this, top, QStringLiteral("LblTitle"), TAlignLayout::Client);
    SetControlMargins(LblTitle, 20, 0, 8, 0);
    SetTextLook(LblTitle, 18, AlphaColor(0xFF333333), true);

    auto* codes = AddControl<TLayout>(this, this, QStringLiteral("CodesRow"), TAlignLayout::Top, 44);
    // The rising Y values 1000, 2000 and 3000 fix the stacking order under the top bar; the X
    // values in the codes row do the same from left to right.
    codes->Position()->SetY(1000);
    SetControlMargins(codes, 20, 24, 20, 0);
    const auto codeEdit = [this, codes](const QString& name) {
        TEdit* edit = AddControl<TEdit>(this, codes, name, TAlignLayout::Left);
        edit->SetWidth(150);
        edit->SetMaxLength(CodeLength);
        // The pattern accepts capitals only, so the edit turns typed letters into them.
        edit->SetCharCase(ecUpperCase);
        edit->SetTextAlign(TTextAlign::Center);
        edit->SetTextPrompt(QStringLiteral("XXXXX"));
        return edit;
    };
    EdtFirmID = codeEdit(QStringLiteral("EdtFirmID"));
    LblTire = AddControl<TLabel>(this, codes, QStringLiteral("LblTire"), TAlignLayout::Left);
    LblTire->Position()->SetX(1000);
    LblTire->SetWidth(24);
    LblTire->SetTextAlign(TTextAlign::Center);
    LblTire->SetText(QStringLiteral("-"));
    EdtProjectID = codeEdit(QStringLiteral("EdtProjectID"));
    EdtProjectID->Position()->SetX(2000);
    BtnJoin = AddControl<TButton>(this, this, QStringLiteral("BtnJoin"), TAlignLayout::Top, 44);
    BtnJoin->Position()->SetY(2000);
    SetControlMargins(BtnJoin, 20, 16, 20, 0);
    BtnQr = AddControl<TButton>(this, this, QStringLiteral("BtnQr"), TAlignLayout::Top, 44);
    BtnQr->Position()->SetY(3000);
    SetControlMargins(BtnQr, 20, 8, 20, 0);
    BtnQr->SetText(QStringLiteral("QR"));
    LblQrData = AddControl<TLabel>(this, this, QStringLiteral("LblQrData"), TAlignLayout::None);
    LblQrData->SetVisible(false);

    LblTitle->SetText(LocalizeText(QStringLiteral("CHANGE OR JOIN ANOTHER |PROJEYE DAHİL OL")));
    BtnJoin->SetText(LocalizeText(QStringLiteral("JOIN|BAĞLA")));

    EdtFirmID->OnChangeTracking = TNotifyEvent::Bind<&TFrameJoinProject::EdtFirmIDChangeTracking>(this);
    EdtProjectID->OnChangeTracking = TNotifyEvent::Bind<&TFrameJoinProject::EdtFirmIDChangeTracking>(this);
    BtnJoin->OnClick = TNotifyEvent::Bind<&TFrameJoinProject::BtnJoinClick>(this);
    BtnCloseFrame->OnClick = TNotifyEvent::Bind<&TFrameJoinProject::BtnCloseFrameClick>(this);
    LblQrData->OnClick = TNotifyEvent::Bind<&TFrameJoinProject::LblQrDataClick>(this);
}

// Blocks still waiting for the user-interface thread test this flag before they touch the frame.
TFrameJoinProject::~TFrameJoinProject() {
    *FAlive = false;
}

// Each showing starts with empty edits. FJoining is not reset, so a frame reopened during a
// request still cannot start another.
void TFrameJoinProject::VisibleChanged() {
    TFrame::VisibleChanged();
    if (!Visible()) return;
    EdtFirmID->SetText(QString());
    EdtProjectID->SetText(QString());
    EdtFirmID->SetFocus();
    BtnJoin->SetEnabled(false);
    BtnJoin->SetOpacity(1.0f);
}

// Null when the owner is not a project list, so callers test the result.
TFrmProjectList* TFrameJoinProject::List() const {
    return dynamic_cast<TFrmProjectList*>(Owner());
}

void TFrameJoinProject::EdtFirmIDChangeTracking(TObject* Sender) {
    // Only a change in the first edit moves the focus; without the sender test, typing in the
    // second would set it again each time.
    if (Sender == EdtFirmID && EdtFirmID->Text().size() >= CodeLength) EdtProjectID->SetFocus();
    const bool complete =
        EdtFirmID->Text().size() == CodeLength && EdtProjectID->Text().size() == CodeLength;
    BtnJoin->SetEnabled(complete && !FJoining);
    // A complete code in the edits replaces whatever the label held.
    if (BtnJoin->Enabled()) LblQrData->SetText(QString());
}

void TFrameJoinProject::BtnJoinClick(TObject*) {
    const QString joinCode = EdtFirmID->Text() + QLatin1Char('-') + EdtProjectID->Text();
    if (!IsJoinCodeWellFormed(Trim(joinCode)))
        ShowMessage(LocalizeText(QStringLiteral(
            "Your code must be in XXXXX-YYYYY format. Please check it|Kodlar XXXXX-YYYYY Şeklinde Olmalı")));
    else if (!FJoining)
        StartJoin(Trim(joinCode));
    EdtFirmID->SetFocus();
}

void TFrameJoinProject::StartJoin(const QString& joinCode) {
    // One request at a time: each would show its overlay and reload the list.
    FJoining = true;
    BtnJoin->SetEnabled(false);
    std::weak_ptr<bool> alive = FAlive;
    TFrmProjectList* list = List();
    // The frame and its list are still there, and the list is still the
    // signed-in user's (user-interface thread only).
    const auto present = [this, alive, list] {
        const auto a = alive.lock();
        return a && *a && list && FrmProjectList() == list;
    };
    TTask::Run([this, joinCode, list, present] {
        bool joined = false;
        try {
            // An exception leaves joined false and so takes the same path as a refusal.
            joined = RequestProjectMembership(joinCode);
        } catch (const Exception& e) {
            LogError(QStringLiteral("Join Project"), e.Message());
        }
        bool live = false;
        try {
            if (!joined) {
                // Synchronize waits for the block to finish, which is why it may capture the
                // task's locals by reference.
                TThread::Synchronize(nullptr, [&] {
                    if (!present()) return;
                    FJoining = false;
                    // Enables the button again if both parts are still complete. FJoining must be
                    // cleared first, as the handler checks it, and passing the second edit keeps
                    // the focus from jumping.
                    EdtFirmIDChangeTracking(EdtProjectID);
                    ShowFailedFrame(list, JoinFailedScreen,
                                    LocalizeText(QStringLiteral(
                                        "There is a problem on joining|Bağlanırken Sorun Oluştu")));
                });
                return;
            }
            TThread::Synchronize(nullptr, [&] {
                live = present();
                if (live)
                    ShowSuccessFrame(list, JoinSuccessScreen, LocalizeText(QStringLiteral("Successfuly|Başarılı")));
            });
            if (!live) return;
            // The pause runs on the worker, so the success screen stays up while the interface
            // keeps responding.
            TThread::Sleep(SuccessPauseMs);
            TThread::Synchronize(nullptr, [&] {
                // Tested again because the frame or the list may have gone during the pause.
                live = present();
                if (live) list->RefreshProjectList();
            });
            if (!live) return;
            TThread::Synchronize(nullptr, [&] {
                if (!present()) return;
                FJoining = false;
                BtnCloseFrameClick(this);
            });
        } catch (const Exception& e) {
            LogError(QStringLiteral("Join Project"), e.Message());
            // Queue does not wait, so this block captures by value; without it a failed step would
            // leave FJoining set and the button disabled.
            TThread::Queue(nullptr, [this, present] {
                if (present()) FJoining = false;
            });
        }
    });
}

void TFrameJoinProject::BtnCloseFrameClick(TObject*) {
    EdtFirmID->SetText(QString());
    EdtProjectID->SetText(QString());
    SetVisible(false);
}

void TFrameJoinProject::LblQrDataClick(TObject*) {
    // Copied first, because filling the edits runs the change handler, which empties the label
    // once both parts are complete.
    const QString data = LblQrData->Text();
    EdtFirmID->SetText(TextBefore(data, QStringLiteral("-")));
    EdtProjectID->SetText(TextAfter(data, QStringLiteral("-")));
    // Comes last, since filling the first edit moves the focus to the second.
    if (TFrmProjectList* list = List()) list->SetActiveControl(nullptr);
}

} // namespace kv
