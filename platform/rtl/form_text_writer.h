#pragma once
// Makes form text of live components: a component's published properties
// in declaration order (ancestors first) that are stored and differ from
// their defaults, sub-objects as dotted paths, collections with their items,
// component references and handlers by name, the properties classes define
// themselves, the properties kept from reading (each after the property it
// followed), then the components it streams as children.

#include "platform/rtl/component.h"
#include "platform/rtl/form_text.h"

#include <vector>

namespace kv {

struct TPropertyInfo;

class TFormTextWriter {
public:
    // The document of root (a form, frame or data module) with everything
    // it streams.
    TFormTextObject WriteRootComponent(TComponent* root);
    // One component with its children, as the designer copies it;
    // references and handlers are named relative to root (nil: the
    // component itself).
    TFormTextObject WriteComponent(TComponent* component, TComponent* root = nullptr);
    // The stored properties of an object, each name prefixed.
    void WriteProperties(TPersistent* instance, std::vector<TFormTextProperty>& out,
                         const QString& prefix = QString());

private:
    TFormTextObject Write(TComponent* component);
    void WriteProperty(TPersistent* instance, const TPropertyInfo* prop, const QString& prefix,
                       std::vector<TFormTextProperty>& out);
    QString ReferenceName(TComponent* component) const;

    TComponent* FRoot = nullptr;
};

// Published properties of a class and its ancestors in declaration order,
// ancestors first; a property a descendant declares again keeps its place.
const std::vector<const TPropertyInfo*>& StreamedProperties(TClass cls);

// The printed form text of root.
QString WriteFormText(TComponent* root, const QString& lineBreak = QStringLiteral("\r\n"));

} // namespace kv
