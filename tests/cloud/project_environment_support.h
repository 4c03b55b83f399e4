#pragma once
// The script environment for the cloud's tests of the open project: a
// fresh application object (with its projects folder in a temporary
// folder) whose parameter text the test chooses and whose main scripter,
// with a unit "Main", is the active scripter; the units added to it are
// read back from that scripter.

#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"

#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace kv::test {

class TTestProjectEnvironment {
public:
    struct TUnit {
        QString Name;
        QString Text;
    };

    TTestProjectEnvironment() {
        SetProjectsPath(FDir.filePath(QStringLiteral("Projects")) + QLatin1Char('/'));
        Reset();
    }
    ~TTestProjectEnvironment() {
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    // A fresh application object, its main scripter active with a unit "Main".
    void Reset() {
        ResetScriptEnvironment();
        NXOScripter* scripter = AppObject()->MainScripter;
        if (scripter->ScriptCount() == 0) scripter->AddScript();
        scripter->Scripts(0)->SetUnitName(QStringLiteral("Main"));
        AppObject()->SetActiveScripter(scripter);
    }
    void SetParamJson(const QString& AJson) { AppObject()->Global_ProjectParamJSON = AJson; }
    // The units of the active scripter after "Main", in order.
    std::vector<TUnit> Units() const {
        std::vector<TUnit> units;
        const NXOScripter* s = AppObject() ? AppObject()->FActiveScripter : nullptr;
        for (int i = 1; s && i < s->ScriptCount(); ++i)
            units.push_back({s->Scripts(i)->UnitName(), s->Scripts(i)->SourceCode().join(QStringLiteral("\r\n"))});
        return units;
    }

private:
    QTemporaryDir FDir;
};

} // namespace kv::test
