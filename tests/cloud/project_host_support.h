#pragma once
// A project host for the tests: a parameter text of the test's choosing and
// a record of every unit added, in order; with a scripter set, each unit
// also becomes a unit of that scripter in its detected language.

#include "cloud/project_host.h"
#include "languages/product_scripter.h"

#include <QString>
#include <vector>

namespace kv::test {

class TTestProjectHost : public TProjectHost {
public:
    struct TUnit {
        QString Text;
        QString Name;
        QString Kind;
    };

    TTestProjectHost() : FPrevious(SetProjectHost(this)) {}
    ~TTestProjectHost() override { SetProjectHost(FPrevious); }

    QString ProjectParamJson() const override { return ParamJson; }
    void AddProjectUnit(const QString& AText, const QString& AUnitName, const QString& AKind) override {
        Units.push_back({AText, AUnitName, AKind});
        if (!Scripter) return;
        TsxScript* script = Scripter->AddScript(DetectScriptLanguage(AText));
        script->SetUnitName(AUnitName);
        script->SetSourceText(AText);
    }
    bool HasProjectUnit(const QString& AUnitName) const override {
        for (const TUnit& u : Units)
            if (u.Name.compare(AUnitName, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    QString ParamJson;
    TsxMyBaseScripter* Scripter = nullptr;
    std::vector<TUnit> Units;

private:
    TProjectHost* FPrevious;
};

} // namespace kv::test
