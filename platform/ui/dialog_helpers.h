#pragma once
// The shared utility library's dialogs and text-file helpers, on the UI
// layer's dialog service: confirmations and text files whose errors are
// shown instead of raised. (RzMes is the cloud's, presenting through the
// UI layer's ShowMessage; IsTemplateForm is in platform/base/template_forms.h.)

#include <QString>
#include <functional>

namespace kv {

// A Yes/No confirmation in the preferred dialog mode: true for Yes, false
// for No or any other way of closing it.
bool Ask(const QString& Msg);
// The same confirmation; Yes runs ProcYes, No runs ProcNo, each when given.
void AskAndDo(const QString& Msg, const std::function<void()>& ProcYes, const std::function<void()>& ProcNo);

// Writes the text as a string list writes it; an error is shown, not
// raised.
void SaveTextFile(const QString& FileName, const QString& Text);
// The file's lines, each with a line break; empty when there is no file. A
// read error is shown and the lines read so far are given.
QString LoadTextFile(const QString& FileName);

} // namespace kv
