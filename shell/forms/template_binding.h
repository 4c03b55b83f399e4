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
// with thousands separators and reads it back without them, so an
// unchanged record keeps its value. Name lists may use any separator: an
// input is named when its name occurs in the list's text, letter case
// aside, so "Product_Price1" also names Product_Price.

#include "environment/open_form_params.h"

#include <QString>

namespace kv {

class TComponent;
class TDataSet;
class TUxComboBox;

void FormToQuery(TComponent* Form, TDataSet* Query);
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
