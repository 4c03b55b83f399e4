#include "environment/script_class_catalogue.h"

#include <QHash>
#include <QSet>

namespace kv {

namespace {

struct TCatalogue {
    QHash<QString, TClass> FByName; // keys folded to lower case
    QSet<TClass> FDescribed;
};

TCatalogue& Catalogue() {
    static TCatalogue catalogue;
    return catalogue;
}

QString Key(const QString& name) {
    return name.toLower();
}

} // namespace

void AddScriptClass(TClass cls, const QString& name) {
    if (!cls) return;
    TCatalogue& c = Catalogue();
    const QString key = Key(name.isEmpty() ? cls->ClassName() : name);
    const auto present = c.FByName.constFind(key);
    if (present != c.FByName.cend() && !c.FDescribed.contains(*present)) return;
    c.FByName.insert(key, cls);
}

TClass ScriptClassByName(const QString& name) {
    return Catalogue().FByName.value(Key(name), nullptr);
}

bool IsDescribedOnly(TClass cls) {
    return Catalogue().FDescribed.contains(cls);
}

namespace detail {
// Marks a class as a description; called by class_descriptors.cpp only.
void MarkDescribedOnly(TClass cls, const QString& name) {
    TCatalogue& c = Catalogue();
    c.FDescribed.insert(cls);
    const QString key = Key(name);
    if (!c.FByName.contains(key)) c.FByName.insert(key, cls);
}
} // namespace detail

} // namespace kv
