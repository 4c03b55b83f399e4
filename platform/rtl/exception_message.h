#pragma once
// The message of an exception held in an exception_ptr, for a failure that
// arrives as a value (from a worker, or a download's result) and is only
// to be logged or shown.

#include <QString>
#include <exception>

namespace kv {

// An Exception's Message, another exception's what(); empty for none.
QString ExceptionMessage(std::exception_ptr AError);

} // namespace kv
