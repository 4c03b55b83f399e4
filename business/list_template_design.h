#pragma once
// The list screen's form text, registered once before the first screen is made.

namespace kv {

void RegisterListTemplateDesign();

} // namespace kv
