#pragma once
// The open project as one object: who opened which project, its location
// settings, its timer and the files it downloaded. Opening a project makes
// a new one (NewProject frees the last); at most one exists at a time.
//
// The project timer runs the project's timer script in a fresh scripter of
// the application object on each tick; the application object shares its
// platform timer, so a failing timer script (which the script runner stops)
// and the closing of the project stop this timer too.

#include "platform/rtl/lists.h"
#include "platform/rtl/method.h"
#include "platform/rtl/object.h"

#include <QString>
#include <cstdint>

namespace kv {

class TTimer;

class TLocation : public TObject {
    KV_OBJECT(TLocation, TObject)
public:
    TLocation();

    // The smallest refresh period; a lower value reads back as this.
    static constexpr std::int32_t MinRefreshTimePerMS = 10000;

    std::int32_t RefreshTimePerMS() const { return FRefreshTimePerMS; }
    void SetRefreshTimePerMS(std::int32_t AValue);
    bool IsActive() const { return FIsActive; }
    void SetIsActive(bool AValue);

    // Latitude "|" longitude; "0|0" while no position is known.
    QString LocationValue;

private:
    std::int32_t FRefreshTimePerMS = MinRefreshTimePerMS;
    bool FIsActive = false;
};

class TProjectTimer : public TObject {
    KV_OBJECT(TProjectTimer, TObject)
public:
    TProjectTimer();
    ~TProjectTimer() override;

    // The interval a zero interval stands for.
    static constexpr std::uint32_t DefaultInterval = 60000;

    TTimer* Timer() const { return FTimer; }
    std::uint32_t Interval() const;
    void SetInterval(std::uint32_t AValue);
    bool IsActive() const;
    void SetIsActive(bool AValue);
    TNotifyEvent OnTimer() const;
    void SetOnTimer(const TNotifyEvent& AValue);

    // The tick: runs ScriptText once unless TimerProgressBreak is set.
    void ProjectTimerTick(TObject* Sender);

    QString ScriptText;
    bool TimerProgressIn = false;
    bool TimerProgressBreak = false;

private:
    TTimer* FTimer;
};

class TAsset : public TObject {
    KV_OBJECT(TAsset, TObject)
public:
    TAsset() = default;
    TAsset(const QString& APath, const QString& AName, std::int32_t AType);

    QString Path;
    QString Name;
    std::int32_t Type = 0;
};

class TProject : public TObject {
    KV_OBJECT(TProject, TObject)
public:
    TProject();
    ~TProject() override;

    // The open project's GUID, as the application object holds it.
    QString ProjectGuid() const;
    QString ProjectName;
    QString UserGuid;
    QString UserName;
    std::int32_t UserProfile = 0;

    TLocation* Location() const { return FLocation; }
    TProjectTimer* Timer() const { return FTimer; }
    // Owns its TAsset entries.
    TObjectList* Assets() const { return FAssets; }

private:
    TLocation* FLocation;
    TProjectTimer* FTimer;
    TObjectList* FAssets;
};

// The open project, or nil.
TProject* CurrentProject();
bool HasProject();
// Frees the current project and makes a new one current.
TProject* NewProject();
void FreeProject();

} // namespace kv
