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
    static TMethodTables* tables = new TMethodTables;
    return *tables;
}
} // namespace

void RegisterMethodAddress(TClass cls, const QString& name, TMethodCode code) {
    if (!cls || !code) return;
    TMethodTables& t = Tables();
    std::lock_guard held(t.Lock);
    auto& entries = t.Classes[cls];
    for (TMethodEntry& e : entries)
        if (SameName(e.Name, name)) {
            e.Code = code;
            return;
        }
    entries.push_back({name, code});
}

TMethodCode MethodAddress(TClass cls, QStringView name) {
    TMethodTables& t = Tables();
    std::lock_guard held(t.Lock);
    for (TClass c = cls; c; c = c->ClassParent()) {
        auto it = t.Classes.find(c);
        if (it == t.Classes.end()) continue;
        for (const TMethodEntry& e : it->second)
            if (SameName(e.Name, name)) return e.Code;
    }
    return nullptr;
}

QString MethodName(TClass cls, TMethodCode code) {
    if (!code) return QString();
    TMethodTables& t = Tables();
    std::lock_guard held(t.Lock);
    for (TClass c = cls; c; c = c->ClassParent()) {
        auto it = t.Classes.find(c);
        if (it == t.Classes.end()) continue;
        for (const TMethodEntry& e : it->second)
            if (e.Code == code) return e.Name;
    }
    return QString();
}

} // namespace kv
