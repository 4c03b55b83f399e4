#pragma once
// The Python bridge's errors: a runtime that cannot be loaded, and an
// error of the Python code that an engine ran.

#include "platform/rtl/exceptions.h"

#include <QString>

namespace kv {

KV_EXCEPTION_CLASS(EDLLLoadError, Exception, "The Python runtime could not be loaded")
// "<type>: <message> (line <n>)", the line in the text that was run.
KV_EXCEPTION_CLASS(EPythonError, Exception, "Python error")

// A Python error as the runtime reports it.
struct TPythonErrorInfo {
    QString Type;
    QString Message;
    int Line = 0;
    QString Traceback;
};

// The message an EPythonError carries.
QString PythonErrorMessage(const TPythonErrorInfo& error);

} // namespace kv
