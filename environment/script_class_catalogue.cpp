/*
 * Keeps one process-wide map from folded names to class descriptors; adding and looking up fold
 * the name through the same helper, so both agree on the key.
 */
#include "environment/script_class_catalogue.h"

#include <QHash>

namespace kv {

namespace {

// Keys folded to lower case.
QHash<QString, TClass>& Catalogue() {
    static QHash<QString, TClass> catalogue;
    return catalogue;
}

QString Key(const QString& name) {
    return name.toLower();
}

} // namespace

void AddScriptClass(TClass cls, const QString& name) {
    if (!cls) return;
    const QString key = Key(name.isEmpty() ? cls->ClassName() : name);
    // QHash's insert would replace an existing entry, so the test keeps the first class.
    if (!Catalogue().contains(key)) Catalogue().insert(key, cls);
}

TClass ScriptClassByName(const QString& name) {
    return Catalogue().value(Key(name), nullptr);
}

} // namespace kv
