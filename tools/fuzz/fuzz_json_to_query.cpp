// Feeds arbitrary text to JsonToQuery, the road of every cloud reply into a
// dataset, and to the dataset's own reader. A reply that loads must write
// out and load again to the same text (one-field datasets write bare values,
// which only a dataset with that field reads back, so they are left out).

#include "platform/data/database_error.h"
#include "platform/data/json_query.h"
#include "fuzz_check.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace kv;

using kv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    const std::size_t before = LiveObjectCount();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        std::unique_ptr<TKvJSONQuery> q;
        try {
            q.reset(JsonToQuery(text));
        } catch (const Exception&) {
            // Not JSON, a scalar without a field to take it, or a value a field refuses.
        }
        if (q) {
            const QString written = q->GetJSONString();
            if (q->FieldCount() != 1 && q->RecordCount() > 0) {
                std::unique_ptr<TKvJSONQuery> again(JsonToQuery(written));
                Check(again->GetJSONString() == written);
                Check(again->RecordCount() == q->RecordCount());
            }
        }
    }
    {
        TKvJSONQuery own(nullptr);
        own.JSON()->SetText(text);
        try {
            own.UpdateDataset();
            own.GetJSONString();
        } catch (const Exception&) {
        }
    }
    Check(LiveObjectCount() == before);
    return 0;
}
