#pragma once
// Applies form text to live components: the root's properties to an
// existing component (a form, whose class name in the text is ignored), the
// nested objects created by the classes the text names (registered with
// RegisterClass), owned by the root and placed in the object that contains
// them, their properties set through the reflection layer.
//
// Per property, by the property's type: numbers, identifiers of
// enumerations and Booleans, sets by element names, strings, floats,
// integer identifiers registered for the type (claWhite), component
// references by name (resolved once everything is read), collections of
// items, event handlers by method name (the root's published methods, then
// OnFindMethod), sub-objects through dotted paths ("Margins.Left"), and the
// properties classes define themselves (Lines.Strings, Bitmap.PNG).
//
// A property that names nothing the object has is kept on the object
// (TPersistent::FormTextUnread) for the writer. A property that cannot be
// set raises "Error reading Name.Property: reason", which OnError may mark
// as handled to go on with the next property; while it runs, ErrorComponent
// and ErrorProperty name what failed. After the whole text each
// component read gets Loaded, in the order it was read.

#include "platform/rtl/component.h"
#include "platform/rtl/form_text.h"
#include "platform/rtl/method.h"

#include <vector>

namespace kv {

struct TPropertyInfo;
class TFormTextReader;

// Properties the writer has to give back, each with the path of the
// property it followed (empty: it came first).
struct TFormTextUnread {
    struct TEntry {
        QString After;
        TFormTextProperty Property;
    };
    std::vector<TEntry> Entries;
};

// A property a class reads and writes itself, not through a published
// property (the platform's DefineProperties).
struct TDefinedProperty {
    // Applies the value; raises when it has the wrong kind.
    void (*Read)(TObject* instance, const TFormTextValue& value, TFormTextReader& reader) = nullptr;
    // Gives the value to write; false when there is nothing to write.
    bool (*Write)(TObject* instance, TFormTextValue& value) = nullptr;
};
void DefineFormTextProperty(TClass cls, const QString& name, TDefinedProperty property);
// The defined property of the class or an ancestor (ASCII case ignored).
const TDefinedProperty* FindDefinedProperty(TClass cls, QStringView name);
// Every defined property of the class and its ancestors, ancestors first.
std::vector<std::pair<QString, const TDefinedProperty*>> DefinedProperties(TClass cls);

class TFormTextReader {
public:
    using TFindMethodEvent =
        Event<void(TFormTextReader* Reader, const QString& MethodName, TMethod& Method, bool& Error)>;
    using TReaderError = Event<void(TFormTextReader* Reader, const QString& Message, bool& Handled)>;
    using TFindComponentClassEvent =
        Event<void(TFormTextReader* Reader, const QString& ClassName, TClass& ComponentClass)>;

    TFormTextReader() = default;
    TFormTextReader(const TFormTextReader&) = delete;
    TFormTextReader& operator=(const TFormTextReader&) = delete;

    // Reads the document into root and its new children.
    void ReadRootComponent(const TFormTextObject& object, TComponent* root);
    // Parses the text, then reads it into root.
    void ReadRootComponent(const QString& text, TComponent* root);
    // Creates the component the document describes (class by name), owned
    // by owner (may be nil) and placed into parent (may be nil), with its
    // children owned by it. The designer's paste.
    TComponent* ReadComponent(const TFormTextObject& object, TComponent* owner, TComponent* parent);

    // TComponent::ReadState: the current object's properties, then its
    // children, into instance.
    void ReadData(TComponent* instance);
    // One property onto an object (a collection item, a sub-object); errors
    // name component.
    void ReadProperty(TPersistent* instance, const TFormTextProperty& prop, TComponent* component,
                      const QString& after = QString());

    TComponent* Root() const { return FRoot; }
    TComponent* Owner() const { return FOwner; }
    TComponent* Parent() const { return FParent; }
    const TFormTextObject* CurrentObject() const { return FCurrent; }
    // While OnError runs: the component whose property failed (its name, or
    // its class name when it has none) and the property's name as the text
    // gives it. Empty otherwise.
    const QString& ErrorComponent() const { return FErrorComponent; }
    const QString& ErrorProperty() const { return FErrorProperty; }

    // A handler the root does not publish: set Method and clear Error to
    // accept a method, or leave Error set (the property then fails).
    TFindMethodEvent OnFindMethod;
    TReaderError OnError;
    TFindComponentClassEvent OnFindComponentClass;

private:
    struct TFixup {
        TObject* Instance;
        const TPropertyInfo* Property;
        QString Name;
        TComponent* Component;
    };

    void Begin(TComponent* root);
    void Finish();
    void Abandon();
    void ReadChild(const TFormTextObject& node);
    TComponent* CreateChild(const TFormTextObject& node, TComponent* owner);
    TClass FindComponentClass(const QString& className);
    // false: the path names nothing the object has.
    bool SetPath(TObject* instance, const TFormTextProperty& prop, TComponent* component);
    void SetValue(TObject* instance, const TPropertyInfo* prop, const TFormTextValue& value,
                  TComponent* component);
    void ReadCollection(TCollection* collection, const TFormTextValue& value, TComponent* component);
    TMethod FindMethod(const QString& name);
    void HandleError(TComponent* component, const QString& propName, const QString& reason);

    TComponent* FRoot = nullptr;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    const TFormTextObject* FCurrent = nullptr;
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
    QString FErrorComponent;
    QString FErrorProperty;
};

// Reads form text into root with a plain reader.
void ReadFormText(TComponent* root, const QString& text);

} // namespace kv
