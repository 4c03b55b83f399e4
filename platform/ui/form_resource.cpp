/*
 * Keeps the form text of classes in one process-wide table and fills new components from it.
 * Registering stores just the text; the first InitInheritedComponent that needs a class has
 * DocumentOf parse it, and later instances share that document. The table's lock is held for
 * lookups and parsing, but not while a component is being read.
 */
#include "platform/ui/form_resource.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_reader.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {
struct TResources {
    std::mutex Lock;
    // Parsed once: a class's instances all read the same document.
    std::unordered_map<TClass, std::pair<QString, std::shared_ptr<const TFormTextObject>>> Texts;
};
TResources& Resources() {
    // Never deleted, so static constructors and destructors elsewhere can still use it.
    static TResources* r = new TResources;
    return *r;
}

std::shared_ptr<const TFormTextObject> DocumentOf(TClass cls) {
    TResources& r = Resources();
    std::lock_guard held(r.Lock);
    auto it = r.Texts.find(cls);
    if (it == r.Texts.end()) return nullptr;
    // If parsing throws, the pointer stays null and the next call parses again.
    if (!it->second.second)
        it->second.second = std::make_shared<const TFormTextObject>(ParseFormText(it->second.first));
    return it->second.second;
}
} // namespace

void RegisterFormResource(TClass cls, const QString& formText) {
    if (!cls) return;
    TResources& r = Resources();
    std::lock_guard held(r.Lock);
    // Registering a class again replaces its text and drops the cached document.
    r.Texts[cls] = {formText, nullptr};
}

QString FormResourceOf(TClass cls) {
    TResources& r = Resources();
    std::lock_guard held(r.Lock);
    auto it = r.Texts.find(cls);
    return it == r.Texts.end() ? QString() : it->second.first;
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
    std::vector<TClass> chain;
    for (TClass c = instance->ClassType(); c && c != rootAncestor; c = c->ClassParent()) chain.push_back(c);
    bool any = false;
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        // The lock is released again by now, so a component made during the read can look up its
        // own class; the mutex is not recursive.
        std::shared_ptr<const TFormTextObject> doc = DocumentOf(*c);
        if (!doc) continue;
        TFormTextReader reader;
        reader.ReadRootComponent(*doc, instance);
        any = true;
    }
    return any;
}

void RaiseDesignedComponentMissing(const TComponent* root, const char* name) {
    throw Exception(QStringLiteral("The design of %1 has no %2").arg(root->ClassName(), QLatin1String(name)));
}

} // namespace kv
