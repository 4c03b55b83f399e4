#pragma once
// The process-wide objects that scripts see, made anew by every reset so
// that each project starts with fresh ones: the environment's scripter,
// the named-colour, list-view panel, component setup, utilities and
// mathematics objects, the console and the application object.
//
// Objects whose classes live in layers above the environment (the console,
// the colours, ...) are made from the classes those layers add to the
// script classes; one that no layer has built stays nil, and scripts do
// not see it.

#include <QString>
#include <functional>

namespace kv {

class NXOScripter;
class TObject;
class TKvaApp;

struct TScriptEnvironment {
    NXOScripter* EnvironmentScripter = nullptr;
    TObject* AlphaColor = nullptr;     // "kvAlphaColor"
    TObject* ProLVObjects = nullptr;   // "kvProLVObjects"
    TObject* ComponentSetup = nullptr; // "kvComponent"
    TObject* Utils = nullptr;          // "kvUtils"
    TObject* Math = nullptr;           // "kvMath"
    TObject* ConsoleObject = nullptr;  // "Console"
};

TScriptEnvironment& ScriptEnvironment();

// Frees every object of the environment, the application object last, and
// makes them again; then fills the platform and device texts and loads the
// application object. User-interface thread only.
void ResetScriptEnvironment();
// Frees them all (at the end of the program).
void FreeScriptEnvironment();

// The platform's application object ("Application"); set by the
// user-interface layer.
TObject*& ApplicationObject();

// Shows a message to the user; the user-interface layer installs its
// message box, tests a recorder. Without one the text goes to the log.
using TEnvironmentMessageSink = std::function<void(const QString& text)>;
void SetEnvironmentMessageSink(TEnvironmentMessageSink sink);
void ShowEnvironmentMessage(const QString& text);

// Adds the script classes the environment itself can see (the platform's
// lists, streams, datasets, JSON, the HTTP request, the environment's own
// classes). Runs once; later calls do nothing.
void AddEnvironmentScriptClasses();

} // namespace kv
