#pragma once
// TParamValue: the values of one project parameter record (the cloud's
// project parameters, cloud/project_params.h), and the hook through which
// the floors below the cloud look one up.

#include <QString>
#include <cstdint>
#include <functional>

namespace kv {

struct TParamValue {
    QString Value_Str;
    QString Value_Text;
    QString Value_Date;
    double Value_Float = 0;
    std::int32_t Value_Integer = 0;
};

// The open project's parameter of a module and a name; the cloud installs it.
using TProjectParamLookup = std::function<TParamValue(const QString& AModuleName, const QString& AParamName)>;
// Returns the previous one. Without one every lookup gives the empty value.
TProjectParamLookup SetProjectParamLookup(TProjectParamLookup ALookup);
TParamValue LookUpProjectParam(const QString& AModuleName, const QString& AParamName);

} // namespace kv
