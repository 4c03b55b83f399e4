#pragma once
// Prints a form-text document in the platform's layout: the root at column
// 1, two more blanks per level, strings longer than 64 characters split
// over lines joined by "+", characters outside printable ASCII and the quote
// as #nnn, binary data in lines of 32 bytes, every line ended by lineBreak.

#include "platform/rtl/form_text.h"

namespace kv {

QString PrintFormText(const TFormTextObject& root, const QString& lineBreak = QStringLiteral("\r\n"));

// One value as it stands after "Name = " on a line indented by `level`
// levels (continuation lines are indented deeper).
QString PrintFormTextValue(const TFormTextValue& value, int level,
                           const QString& lineBreak = QStringLiteral("\r\n"));

} // namespace kv
