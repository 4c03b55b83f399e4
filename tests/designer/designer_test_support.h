#pragma once
// The designer's tests run offscreen with the client's classes registered
// and an application object made (which fills the designer palette), as
// the client starts. Unit records are built with Unit().

#include "app/script_classes.h"
#include "designer/designer_facade.h"
#include "designer/unit_record.h"
#include "environment/script_environment.h"
#include "platform/ui/dialog_answers.h"
#include "tests/support/ui_environment.h"

#include <QString>
#include <QStringList>

namespace kv::test {

class TDesignerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        EnsureQtApplication();
        AddClientScriptClasses();
        ResetScriptEnvironment();
    }
    void TearDown() override { FreeScriptEnvironment(); }
};

inline const bool kDesignerEnvironmentRegistered =
    (::testing::AddGlobalTestEnvironment(new TDesignerEnvironment), true);

// A code-only unit (Kind 1) or, with design lines, a form unit (Kind 2).
inline rFFM_File Unit(const QString& name, const QString& module, const QStringList& code,
                      const QStringList& design = {}, bool open = true) {
    rFFM_File f;
    f.IsOpen = open;
    f.ModName = module;
    f.Name = name;
    f.Guid_Cod = name + QStringLiteral("-cod");
    f.Content_Cod = code;
    if (!design.isEmpty()) {
        f.Kind = 2;
        f.ValStr = QStringLiteral("NXFormCode");
        f.Guid_Des = name + QStringLiteral("-des");
        f.Content_Des = design;
    } else {
        f.ValStr = QStringLiteral("NXLibrary");
    }
    return f;
}

inline const QString kMainModule = QStringLiteral("PROJECT.SCRIPT");
inline const QString kUnitModule = QStringLiteral("PROJECT.SCRIPT.UNIT");

} // namespace kv::test
