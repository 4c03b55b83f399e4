#pragma once
// Reads form text into its document (form_text.h).
//
// Errors raise EReadError with the platform's parser wording and the line,
// for example "'=' expected on line 3". Form text comes from outside (project
// units from the cloud, pasted designs), so the parser bounds its nesting
// and refuses whatever it cannot read instead of guessing.

#include "platform/rtl/form_text.h"

namespace kv {

// Parses the text of one root object; text after its last "end" is refused.
TFormTextObject ParseFormText(const QString& text);

// The line break the text uses (the first one in it); CR LF when it has none.
QString FormTextLineBreak(const QString& text);

// Whether the text starts like form text ("object", "inherited" or "inline"
// after blanks).
bool LooksLikeFormText(const QString& text);

} // namespace kv
