#pragma once
// The script-facing description of the base form's AddNew factories, kept
// beside their bodies; the form's own description calls it.

#include "platform/rtl/reflection_builder.h"
#include "shell/forms/basis_form.h"

namespace kv {

void DescribeBasisFormFactories(TClassBuilder<TFrmKavrenaBasisForm>& c);

} // namespace kv
