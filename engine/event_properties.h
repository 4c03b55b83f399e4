#pragma once
// Event properties as scripts see them. A script that reads an event
// property of a host object gets the routine name of this scripter's
// binding ("[unit id]routine"), or "@object-code" in hexadecimal for any
// other handler; a script that assigns a routine name binds the event to
// that routine, and one that assigns nil, 0, '' or Null clears it as the
// scripter's EventUnsetMode says.
//
// The scripter's event support installs the two translation hooks; the
// registry's accessors of method-typed properties call them.

#include "engine/script_value.h"
#include "platform/rtl/method.h"
#include "platform/rtl/reflection.h"

namespace kv {

class TsxVirtualMachine;
class TsxClass;

using TTranslateMethodGetterProc = Event<void(TsxVirtualMachine& AMachine, TObject* AInstance,
                                              const TPropertyInfo* APropInfo, TScriptValue& AValue)>;
using TTranslateMethodSetterProc = Event<void(TsxVirtualMachine& AMachine, TObject* AInstance,
                                              const TPropertyInfo* APropInfo, const TScriptValue& AValue)>;

// The translation of a scripter (the data of the hooks).
void TranslateEventGetter(void* scripter, TsxVirtualMachine& AMachine, TObject* AInstance,
                          const TPropertyInfo* APropInfo, TScriptValue& AValue);
void TranslateEventSetter(void* scripter, TsxVirtualMachine& AMachine, TObject* AInstance,
                          const TPropertyInfo* APropInfo, const TScriptValue& AValue);

// Adds the published event properties of the entry's host class (its
// ancestors' included) to the entry, read and written through the running
// scripter's translation hooks.
void AddPublishedEventProperties(TsxClass& entry);

} // namespace kv
