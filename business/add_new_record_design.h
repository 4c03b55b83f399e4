#pragma once
// The quick add panel's form text, registered once before the first panel is made.

namespace kv {

void RegisterAddNewRecordDesign();

} // namespace kv
