#pragma once
// Every class a script can name in this client, added to the script
// classes once, before the first scripter is prepared. Each layer adds its
// own family through its registration function, called from here in any
// order (a class brings its ancestors with it); a layer with a new family
// of classes (the product script library, the Pro controls, the business
// screens, ...) adds its call here and nowhere else. The client's start-up calls it, and so does
// every test that prepares a scripter, so both see the same classes.

namespace kv {

void AddClientScriptClasses();

} // namespace kv
