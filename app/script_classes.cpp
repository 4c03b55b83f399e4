/*
 * Calls the registration functions of the library, shell, wrapper, basis form, business, record
 * detail, thread form and environment classes one after the other and keeps no state of its own.
 */
#include "app/script_classes.h"

#include "business/entity_list_screens.h"
#include "business/record_detail_form.h"
#include "business/thread_form.h"
#include "environment/kavrena_library.h"
#include "environment/script_environment.h"
#include "shell/forms/basis_form_classes.h"
#include "shell/shell_script_classes.h"
#include "wrappers/script_classes.h"

namespace kv {

void AddClientScriptClasses() {
    RegisterKavrenaLibrary();
    AddShellScriptClasses();
    AddWrapperScriptClasses();
    AddBasisFormScriptClasses();
    AddBusinessScriptClasses();
    AddRecordDetailScriptClasses();
    AddThreadFormScriptClasses();
    AddEnvironmentScriptClasses();
}

} // namespace kv
