// Feeds arbitrary bytes to the JSON reader. Whatever parses must write back
// in every form and read again to the same value; copies must equal the
// original; and freeing must free everything.

#include "platform/rtl/json.h"
#include "fuzz_check.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

using kv::fuzz::Check;

namespace {

// The compact text of what the text reads as (empty when it does not parse).
QString Reread(const QString& text) {
    TJSONValue* v = TJSONValue::ParseJSONValue(text);
    Check(v != nullptr);
    const QString out = v->ToString();
    TJSONAncestor::FreeUnheld(v);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    const std::size_t before = LiveObjectCount();
    QString error;
    TJSONValue* v = TJSONValue::ParseJSONValue(reinterpret_cast<const char*>(data), size, &error);
    if (!v) {
        Check(!error.isEmpty());
        Check(LiveObjectCount() == before);
        return 0;
    }
    const QString compact = v->ToString();
    Check(Reread(compact) == compact);
    Check(Reread(v->ToJSON()) == compact);
    Check(Reread(v->Format(2)) == compact);
    TJSONValue* copy = v->Clone();
    Check(copy->ToString() == compact);
    // Taking members out and putting them into another container.
    if (auto* object = ObjectAs<TJSONObject>(v)) {
        if (object->Count() > 0) {
            Check(object->FindValue(QStringLiteral("['") + object->KeyAt(0) + QStringLiteral("']")) !=
                      nullptr ||
                  object->KeyAt(0).contains(u'\''));
            TJSONPair* pair = object->RemovePair(object->KeyAt(0));
            Check(pair != nullptr);
            auto* other = new TJSONObject();
            other->AddPair(pair);
            TJSONAncestor::FreeUnheld(other);
        }
    } else if (auto* array = ObjectAs<TJSONArray>(v)) {
        if (array->Count() > 0) {
            TJSONValue* first = array->Remove(0);
            auto* other = new TJSONArray();
            other->AddElement(first);
            other->AddElement(copy); // shared below: freed once
            copy->AddRef();
            TJSONAncestor::FreeUnheld(other);
        }
    }
    TJSONAncestor::FreeUnheld(v);
    if (copy->HolderCount() > 0)
        copy->Release();
    else
        TJSONAncestor::FreeUnheld(copy);
    Check(LiveObjectCount() == before);
    return 0;
}
