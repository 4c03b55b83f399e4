#pragma once
// Reads a form text into a script form and binds its events to routines of
// the form's run unit.
//
// A script form class declares no handler methods, so every event property
// of the text names a method the reader cannot find. With events loaded,
// each such property becomes a line "Component.Event=Routine" of the form's
// saved events instead of an error. When the form has read its state, the
// saved events are bound through the scripter's event broker and the saved
// properties applied; "Position" and "BorderStyle" come last, after the
// whole text, so that the form is placed with its final size. A routine
// bound to one of the form's own events that the form class handles
// itself (OnClose, OnCloseQuery... of the base form) runs after that
// handling instead of in its place.

#include "engine/script_based_object.h"
#include "platform/rtl/reflection_types.h"

#include <QString>
#include <cstdint>

namespace kv {

class TFormTextReader;
struct TPropertyInfo;

class TScriptFormLoader : public TObject {
    KV_OBJECT(TScriptFormLoader, TObject)
public:
    // Installs the loader as the form's read-state handler for its lifetime.
    explicit TScriptFormLoader(IScriptBasedForm* AForm);
    ~TScriptFormLoader() override;
    TScriptFormLoader(const TScriptFormLoader&) = delete;
    TScriptFormLoader& operator=(const TScriptFormLoader&) = delete;

    // Without ALoadEvents an event property in the text fails the reading.
    void LoadFormResource(const QString& AFormRes, bool ALoadEvents);

    // The value of a set written as "[a,b]", by element names; an unknown
    // name raises EReadError.
    static std::uint32_t SetFromText(const TSetTypeInfo* ASetType, const QString& AText);

private:
    void ApplySaved(TObject* Sender);
    void ApplySavedEvents();
    void ApplySavedProps(bool APlacingOnly);
    void SetPropertyFromText(const TPropertyInfo* AProp, const QString& AText);
    TComponent* FindFormComponent(const QString& AName) const;
    void RememberMissingMethod(TFormTextReader* Reader, const QString& MethodName, TMethod& Method,
                               bool& Error);
    void TurnReadErrorIntoEvent(TFormTextReader* Reader, const QString& Message, bool& Handled);

    IScriptBasedForm* FForm;
    QString FLastSearchedMethod;
};

} // namespace kv
