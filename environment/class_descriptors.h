#pragma once
// Classes that scripts name but that no layer has built yet, described by
// the platform's published members: enough for a scripter to resolve the
// name, check member names and types, and derive from it. Such a class has
// no constructor; any member invoked on one raises EScriptClassUnavailable.
//
// A row names the class, its ancestor (a real class or an earlier row) and
// its members, blank-separated:
//   Name:s  Name:i  Name:f  Name:b  Name:o     properties (text, integer,
//                                              float, Boolean, object)
//   OnName:e                                   an event (TNotifyEvent)
//   Name(A,B)                                  a method (untyped arguments)
//   Name(A)=s                                  a function (result type as above)

#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"

#include <span>

namespace kv {

KV_EXCEPTION_CLASS(EScriptClassUnavailable, Exception, "This class is not available in this build")

struct TClassDescriptor {
    const char* FName;
    const char* FParent;
    const char* FMembers;
};

// Makes a class of each row (once per process) and adds it to the script
// classes unless a real class of that name is there already.
void AddDescribedScriptClasses(std::span<const TClassDescriptor> rows);

} // namespace kv
