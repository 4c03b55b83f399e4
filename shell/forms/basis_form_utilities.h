#pragma once
// The script interface of the base form's utilities, described beside
// them (basis_form_utilities.cpp) and added to the form's description.

#include "platform/rtl/reflection_builder.h"
#include "shell/forms/basis_form.h"

namespace kv {

void DescribeBasisFormUtilities(TClassBuilder<TFrmKavrenaBasisForm>& c);

} // namespace kv
