#pragma once
// What a list screen hands to the quick add panel: how a new record links to
// the record that owns it, its table's code, name and prefix fields, its
// kind and the caller's display type, and whether pictures are offered.

#include "environment/open_form_params.h"

#include <QString>

namespace kv {

class TPSelectedInfo;

struct TRecordOptions {
    QString FormReferenceFieldName;
    QString BackFormGUIDFiledValue;
    QString FormCodeFieldName;
    QString FormNameFieldName;
    QString FieldNamePrefixStr;
    TFormTemplate CallTemplate = ftNone;
    TPSelectedInfo* GlobalSelectedInfo = nullptr;
    TFormDisplayType CallDisplayType = fdtNone;
    bool ParamAddNewImageIsActive = false;
};

} // namespace kv
