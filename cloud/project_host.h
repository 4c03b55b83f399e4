#pragma once
// What the cloud library asks of the application object of the open
// project: its parameter text (Global_ProjectParamJSON) and its active
// scripter, into which project units are added. The application object
// installs itself; without one there is no parameter text and no scripter.

#include <QString>

namespace kv {

class TProjectHost {
public:
    virtual ~TProjectHost() = default;

    // The open project's parameter text as the fetch or the cache gave it.
    virtual QString ProjectParamJson() const = 0;
    // Adds a unit to the active scripter: its text, unit name and kind
    // ("NXOBJECT", "NXLIBRARY", "NXFORMCODE"). Errors reach the caller.
    virtual void AddProjectUnit(const QString& AText, const QString& AUnitName, const QString& AKind) = 0;
    // Whether the active scripter holds a unit of that name.
    virtual bool HasProjectUnit(const QString& AUnitName) const = 0;
};

// The installed host, or nil. Installing returns the previous one.
TProjectHost* ProjectHost();
TProjectHost* SetProjectHost(TProjectHost* AHost);

} // namespace kv
