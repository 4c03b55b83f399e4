#pragma once
// Template screens and their records: the input controls of a business
// screen are named after the fields of the record they edit, and these
// routines move values between the two, clear, show, hide, enable or
// disable inputs by name, and fill combo boxes from project parameters.
// Controls are matched to fields by component name only; fields are
// visited in field order, components in component order.
//
// Server-kept fields (REC_DATE, REC_UPDATE, REC_UPUSERNAME, REC_UPUSERID,
// REC_CHANGED and ID, as whole names) are never written from a form. A
// numeric edit (its filter characters hold "0123456789") shows its number
// grouped, with two decimals or every one it has, and reads what the user
// types with the one reader of typed numbers (platform/base/typed_numbers.h).
// Into a stored record (in edit) FormToQuery writes only the inputs that
// no longer show what QueryToForm put there, so a record posted unchanged
// keeps every value as it came; a new record takes every input.
// Name lists may use any separator: an input is named when its name occurs
// in the list's text, letter case aside, so "Product_Price1" also names
// Product_Price.

#include "environment/open_form_params.h"

#include <QString>

namespace kv {

class TComponent;
class TControl;
class TDataSet;
class TUxComboBox;

// ADecimalMarks: the form's own decimal marks for its numeric inputs, read
// besides the user's decimal separator (see ReadTypedNumber).
void FormToQuery(TComponent* Form, TDataSet* Query, const QString& ADecimalMarks = QString());
// Why FormToQuery would not write what the form shows, in the user's
// language, or empty when it would: an input whose text is no number, or
// a shown input holding a value (not its default from Defaults, which may
// be nil) for a field Query does not have. A screen asks before it posts,
// and a refused post leaves the form as it is.
QString FormToQueryRefusal(TComponent* Form, TDataSet* Query, TDataSet* Defaults = nullptr,
                           const QString& ADecimalMarks = QString());
// What the user knows an input by: the label naming it, its "Lbl_"
// caption, its prompt, or its name.
QString InputCaption(TComponent* Form, TControl* Input);
void QueryToForm(TComponent* Form, TDataSet* Query);
void QueryToThreadForm(TComponent* Form, TDataSet* Query);
void QueryToDetailPrompts(TComponent* Form, TDataSet* Query);
// Enable mode: the named inputs get Enabled := Value. Hide mode: every
// input not named is hidden (and labels follow their inputs).
void SetComponentsByName(TComponent* Form, const QString& Names, bool EnableMode, bool Value);
void EnableInputsByName(TComponent* Form, const QString& Names);
void DisableInputsByName(TComponent* Form, const QString& Names);
void ShowFormInputs(TComponent* Form);
void ClearFormInputs(TComponent* Form);
// Items from Value_Str and values from Param_Name of the parameters of the
// module <table>.SCRIPT.USERDEFINED; the dataset's filter is off afterwards.
void FillComboFromParams(TDataSet* Query, TUxComboBox* Combo, TFormTemplate Template);
QString TemplateTableName(TFormTemplate Template);
// Whether the field is one the server keeps.
bool IsServerKeptField(const QString& FieldName);

} // namespace kv
