#pragma once
// What a scripter gets before it runs project code (see
// TKvaApp::PrepareScripter), and the class names it registers.

#include <QString>
#include <QStringList>
#include <span>

namespace kv {

class NXOScripter;
class TComponent;

// Every component the form owns, by index, as a named object.
void AddFormComponents(NXOScripter* scripter, TComponent* form);

// The classes registered through the registration step, in order (160).
std::span<const char* const> PreparedClassNames();
// The typed arrays' alias names (7).
std::span<const char* const> PreparedArrayAliases();
// Every class name a prepared scripter registers, in the order it does: the
// framework's form and component classes, the list above and the aliases.
QStringList PreparedScriptClassNames();

} // namespace kv
