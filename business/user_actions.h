#pragma once
// A screen's user actions: the project parameters of the screen's module
// <table>.SCRIPT.USERDEFINED, each an entry of the screen's action combo
// (Value_Str its caption, Param_Name its value) whose Value_Text the
// screen runs when the user asks for it.

#include <QString>

namespace kv {

class TUxComboBox;

// Empties the combo and adds the module's actions that are not deleted,
// in parameter order; true when there is any.
bool FillUserActionCombo(TUxComboBox* ACombo, const QString& AModule);

} // namespace kv
