#pragma once
// Form resources: the form text a form or frame class is designed with, as
// the platform compiles designs into the program. A class registers its
// text once; creating an instance reads the texts of its class and of its
// ancestors, the most distant ancestor first (the later ones refer to the
// inherited components with "inherited").

#include "platform/rtl/component.h"

#include <QString>

namespace kv {

void RegisterFormResource(TClass cls, const QString& formText);
// The registered text of exactly this class, or an empty text.
QString FormResourceOf(TClass cls);
// Reads the resources of instance's class and its ancestors up to (not
// including) rootAncestor into instance; whether there was any.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

// Raises that root's design has no component of that name (and class).
[[noreturn]] void RaiseDesignedComponentMissing(const TComponent* root, const char* name);
// Points field at the component of that name and class that root's design
// made; a design without it raises, naming both.
template <class T> void BindDesigned(TComponent* root, T*& field, const char* name) {
    field = ObjectAs<T>(root->FindComponent(QString::fromLatin1(name)));
    if (!field) RaiseDesignedComponentMissing(root, name);
}

} // namespace kv
