// A script in a scripter prepared as the client prepares it makes each of
// the side menu, page control, motion sensor and small data and tool
// controls, and uses what each adds.

#include "app/script_classes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/rtl/class_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/timer.h"
#include "tests/support/fake_motion_sensor.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/menu_frame.h"
#include "wrappers/ui/page_control.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/tool_controls.h"

#include <QTemporaryDir>

using namespace kv;

namespace {

// Runs one script that creates a control of each class on form F1, uses some of them and packs
// what it read into a single result string. The C++ side then counts the components by exact class
// and moves a manual clock to watch the menu slide in. The fake sensor must have its readings
// before the script starts, because the script asks for the directions right after activating it.
class ControlsScript : public kv::test::ProForm {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(Root.filePath(QStringLiteral("Projects")));
        ResetScriptEnvironment();
        Form->SetName(QStringLiteral("F1"));
        // The client size is fixed, as the menu's slide is checked against exact positions.
        Form->SetClientWidth(400);
        Form->SetClientHeight(300);
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    // Gives the script's Result. The controls it created belong to the form and outlive the call,
    // so they can be counted afterwards.
    TScriptValue Run(const QString& source) {
        AppObject()->PrepareScripter(&Scripter, Form.get(), QStringLiteral("F1"));
        Scripter.CurrentScript()->SetSourceText(source);
        return Scripter.Execute();
    }
    // Compares the class itself and not its ancestry, so a component of a class derived from T is
    // not counted.
    template <class T> int CountOf() const {
        int n = 0;
        for (int i = 0; i < Form->ComponentCount(); ++i)
            if (Form->Components(i)->ClassType() == T::StaticClass()) ++n;
        return n;
    }
    // Time stands still until Advance is called, so the menu's animation can be caught at its
    // start.
    TManualTimerService Clock;
    kv::test::TFakeMotionSensors Sensors;
    QTemporaryDir Root;
    NXOScripter Scripter{nullptr, slPascal};
};

} // namespace

TEST_F(ControlsScript, AScriptMakesEachClassAndUsesWhatItAdds) {
    // The same reading on both axes comes back as direction 2 for X and 1 for Y, the "21" in the
    // result.
    Sensors.X = 0.2;
    Sensors.Y = 0.2;
    const TScriptValue result = Run(QStringLiteral(R"(
var M: TKvMenuFrame; P: TKvPageControl; C: TKvPageControlContainer; S: TKvMotionSensor;
    N: TKvNumberBox; W: TKvSwitch; R: TKvRadioGroup; L: TkvListView;
    B: TKvComboBox; G: TKvStringGrid; H: TKvChart; T: TKvHttp; K: TkvControl;
begin
  M := TKvMenuFrame.Create(F1);
  M.Parent := F1;
  M.Width := 400;
  M.KvMenuPosition := kvLeft;
  M.Show;
  P := TKvPageControl.Create(F1);
  P.Parent := F1;
  C := P.AddContainer;
  C.KvTagStr := 'first page';
  S := TKvMotionSensor.Create(F1);
  S.Active := True;
  N := TKvNumberBox.Create(F1);
  W := TKvSwitch.Create(F1);
  R := TKvRadioGroup.Create(F1);
  L := TkvListView.Create(F1);
  B := TKvComboBox.Create(F1);
  G := TKvStringGrid.Create(F1);
  H := TKvChart.Create(F1);
  T := TKvHttp.Create(F1);
  K := TkvControl.Create(F1);
  K.SetName('Helper');
  Result := C.KvTagStr + '|' + IntToStr(S.GetDirectionX) + IntToStr(S.GetDirectionY) + '|' +
            K.ComponentName + '|' + N.Text;
end.)"));
    // The parts are the container's tag, the two directions, the name given through SetName, and
    // the text of a number box that was never assigned a value.
    EXPECT_EQ(result.AsString(), QStringLiteral("first page|21|Helper|0"));

    for (int n :
         {CountOf<TKvMenuFrame>(), CountOf<TKvPageControl>(), CountOf<TKvMotionSensor>(),
          CountOf<TKvNumberBox>(), CountOf<TKvSwitch>(), CountOf<TKvRadioGroup>(), CountOf<TkvControl>()})
        EXPECT_EQ(n, 1);
    // The same exact count, made on the class name as text. Letter case matters in it: the names
    // differ between Tkv and TKv.
    for (const char* name : {"TkvListView", "TKvComboBox", "TKvStringGrid", "TKvChart", "TKvHttp"}) {
        int n = 0;
        for (int i = 0; i < Form->ComponentCount(); ++i)
            if (Form->Components(i)->ClassName() == QLatin1String(name)) ++n;
        EXPECT_EQ(n, 1) << name;
    }
    TKvMenuFrame* menu = nullptr;
    for (int i = 0; !menu && i < Form->ComponentCount(); ++i)
        menu = ObjectAs<TKvMenuFrame>(Form->Components(i));
    // The lines below use the pointer, so the test cannot go on without a menu.
    ASSERT_TRUE(menu);
    // The clock has not moved since Show, so the bar still waits outside the left edge of the
    // form.
    EXPECT_FLOAT_EQ(menu->menuAnimation->StartValue(), -200) << "the left side, set by the script's constant";
    // After 150 ms the slide has ended and the bar sits at the edge.
    Clock.Advance(150);
    EXPECT_FLOAT_EQ(menu->MenuBar->Position()->X(), 0);

    // The classes scripts do not make by name come up from form text.
    for (const char* name : {"TKvDateEdit", "TKvSkinFMXEdit", "TKvOrImageList", "TKvPageControlContainer"})
        EXPECT_TRUE(GetClass(QString::fromLatin1(name))) << name;
}
