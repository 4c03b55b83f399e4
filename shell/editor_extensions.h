#pragma once
// The code editors' map of file extensions to highlighting languages,
// shared by the script console and the code-editor form.

namespace kv {

class TUxMemo;

// Adds the map's entries to the editor, in the map's order.
void AddEditorExtensions(TUxMemo* AEditor);

} // namespace kv
