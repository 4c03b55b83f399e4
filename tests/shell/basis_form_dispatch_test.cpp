// The base form's choice of an orientation sensor: the first one with the
// reading the form's sensor type needs, else the index stays and the user
// is told which kind is missing.

#include "platform/ui/dialog_answers.h"
#include "shell/forms/basis_form.h"
#include "tests/shell/script_form_fixture.h"

using namespace kv;

namespace {

class BasisFormSensorChoice_ : public kv::test::ScriptFormFixture {};

TEST_F(BasisFormSensorChoice_, TheFirstSensorWithTheWantedReadingIsChosen) {
    const TOrientationSensorArray sensors = {
        // name, tilt X, heading X
        {"accelerometer-only", false, false},
        {"compass", false, true},
        {"inclinometer", true, false},
        {"second-compass", false, true},
    };
    const TOrientationSensorArray none = {{"accelerometer-only", false, false}};
    struct TCase {
        const char* Why;
        TOrientationSensorType Type;
        const TOrientationSensorArray* Sensors;
        int Chosen;          // the index afterwards (it comes in as 7)
        const char* Message; // what the user is told, if anything
    } cases[] = {
        {"tilt X only counts for a tilt sensor", ostTilt, &sensors, 2, nullptr},
        {"the first of two compasses", ostHeading, &sensors, 1, nullptr},
        {"no tilt X: the index stays", ostTilt, &none, 7, "Inclinometer not available"},
        {"no heading X: the index stays", ostHeading, &none, 7, "Compass not available"},
    };
    TFrmKavrenaBasisForm* form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TAnsweringDialogs dialogs;
        form->FormOrientationSensorType = c.Type;
        int index = 7;
        form->FormOrientationSensorSensorChoosing(form, *c.Sensors, index);
        EXPECT_EQ(index, c.Chosen);
        EXPECT_EQ(dialogs.Texts(), c.Message ? QStringList{c.Message} : QStringList());
    }
    TObject::Free(form);
}

} // namespace
