/*
 * Keeps a process-wide table from each class to its registered methods, stored as a name and a
 * code pointer. RegisterMethodAddress fills it, and MethodAddress and MethodName search it in
 * opposite directions through FindEntry, which climbs from the class through its ancestors.
 */
#include "platform/rtl/method_table.h"

#include "platform/rtl/names.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {
struct TMethodEntry {
    QString Name;
    TMethodCode Code;
};
struct TMethodTables {
    std::mutex Lock;
    std::unordered_map<TClass, std::vector<TMethodEntry>> Classes;
};
TMethodTables& Tables() {
    // Made on first use, so registrations from static initialisers work in any order, and never
    // destroyed, so the table still exists while the process exits.
    static TMethodTables* tables = new TMethodTables;
    return *tables;
}
} // namespace

void RegisterMethodAddress(TClass cls, const QString& name, TMethodCode code) {
    if (!cls || !code) return;
    TMethodTables& t = Tables();
    std::lock_guard held(t.Lock);
    auto& entries = t.Classes[cls];
    // A repeated name, in any ASCII case, replaces the code but keeps the first spelling.
    for (TMethodEntry& e : entries)
        if (SameName(e.Name, name)) {
            e.Code = code;
            return;
        }
    entries.push_back({name, code});
}

namespace {
// The first entry of the class or an ancestor that matches.
template <class F> const TMethodEntry* FindEntry(TClass cls, F matches) {
    TMethodTables& t = Tables();
    std::lock_guard held(t.Lock);
    // The class itself comes first, so its entry hides an ancestor's of the same name.
    for (TClass c = cls; c; c = c->ClassParent()) {
        auto it = t.Classes.find(c);
        if (it == t.Classes.end()) continue;
        for (const TMethodEntry& e : it->second)
            if (matches(e)) return &e;
    }
    return nullptr;
}
} // namespace

TMethodCode MethodAddress(TClass cls, QStringView name) {
    const TMethodEntry* e = FindEntry(cls, [&](const TMethodEntry& m) { return SameName(m.Name, name); });
    return e ? e->Code : nullptr;
}

QString MethodName(TClass cls, TMethodCode code) {
    if (!code) return QString();
    const TMethodEntry* e = FindEntry(cls, [&](const TMethodEntry& m) { return m.Code == code; });
    return e ? e->Name : QString();
}

} // namespace kv
