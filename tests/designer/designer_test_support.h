#pragma once
// The designer's tests run offscreen with the client's classes registered
// and an application object made (which fills the designer palette), as
// the client starts. Unit records are built with Unit().

#include "app/script_classes.h"
#include "designer/designer_facade.h"
#include "designer/designer_window.h"
#include "designer/unit_record.h"
#include "environment/script_environment.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/tab_set.h"
#include "tests/support/ui_environment.h"

#include <QString>
#include <QStringList>
#include <memory>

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

// A new facade in full design on the one form unit "F" of that design, its
// design view shown; the designer window.
inline TForm_FFM_Main* OpenFormUnit(std::unique_ptr<cFFM>& facade, const QStringList& design) {
    facade = std::make_unique<cFFM>(nullptr);
    facade->IDE(arFFM_File{Unit(QStringLiteral("F"), kMainModule, {QStringLiteral("unit F;")}, design)});
    TForm_FFM_Main* w = facade->DesignForm;
    w->TabSet1->SetTabIndex(0);
    w->TabSet2->SetTabIndex(1);
    return w;
}

} // namespace kv::test
