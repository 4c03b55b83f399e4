#pragma once
// TFrameJoinProject: membership in another project by its join code, a
// five-character firm code and a five-character project code. The request
// runs on the pool; on success the list shows the success overlay, waits,
// reloads its projects and the frame closes, on failure the failure overlay
// shows and the codes stay for another try. The project list owns the one
// frame and shows it from its "+" button.
//
// A request still running when the list or the frame goes (the user signed
// out meanwhile) changes nothing when it ends.

#include "platform/ui/frame.h"

#include <memory>

namespace kv {

class TButton;
class TEdit;
class TFrameKavrenaFailed;
class TFrameKavrenaSuccessful;
class TFrmProjectList;
class TLabel;

class TFrameJoinProject : public TFrame {
    KV_OBJECT(TFrameJoinProject, TFrame)
public:
    explicit TFrameJoinProject(TComponent* owner);
    ~TFrameJoinProject() override;

    static constexpr int CodeLength = 5;
    // The pause between the success overlay and the list's reload.
    static constexpr int SuccessPauseMs = 1500;

    TLabel* LblTitle;
    TButton* BtnCloseFrame;
    TEdit* EdtFirmID;
    TLabel* LblTire;
    TEdit* EdtProjectID;
    TButton* BtnJoin;
    TButton* BtnQr;
    // A scanned join code "firm-project" (not shown).
    TLabel* LblQrData;
    TFrameKavrenaSuccessful* JoinSuccessScreen = nullptr;
    TFrameKavrenaFailed* JoinFailedScreen = nullptr;

    void EdtFirmIDChangeTracking(TObject* Sender);
    void BtnJoinClick(TObject* Sender);
    void BtnCloseFrameClick(TObject* Sender);
    void LblQrDataClick(TObject* Sender);
    // A request is on its way.
    bool Joining() const { return FJoining; }

protected:
    void VisibleChanged() override;

private:
    void StartJoin(const QString& joinCode);
    TFrmProjectList* List() const;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    bool FJoining = false;
};

// The join code's valid form: "XXXXX-YYYYY" of capitals and digits.
bool IsJoinCodeWellFormed(const QString& joinCode);

} // namespace kv
