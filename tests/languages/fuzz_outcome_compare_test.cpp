// The fuzz programs' comparison of the two execution forms: a number made
// from an object's address (shifted either way) is no difference of the
// forms, any other different outcome is one.

#include "../../tools/fuzz/outcome_compare.h"
#include "../../tools/fuzz/stream_run.h"

#include "languages/product_scripter.h"
#include "platform/rtl/string_list.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray StreamOf(const char* source) {
    NXOScripter scripter(nullptr, slPascal);
    scripter.CurrentScript()->SetSourceText(QString::fromUtf8(source));
    TMemoryStream stream;
    scripter.SaveCodeToStream(&stream);
    return stream.Bytes();
}

// The page an object took, freed again.
template <class T, class... A> std::uintptr_t PageTaken(A... args) {
    T* made = new T(args...);
    const auto page = reinterpret_cast<std::uintptr_t>(made) >> 12;
    delete made;
    return page;
}

TEST(FuzzOutcomes, TheSpacersMoveObjectsOfEverySizeToAnotherPage) {
    struct TBlock {
        char Bytes[3000];
    };
    const std::function<std::uintptr_t()> takers[] = {
        [] { return PageTaken<TObject>(); },
        [] { return PageTaken<TStringList>(); },
        [] { return PageTaken<NXOScripter>(nullptr, slPascal); },
        [] { return PageTaken<TBlock>(); },
    };
    for (const auto& take : takers) {
        // What the last run freed, the next takes again.
        const std::uintptr_t page = take();
        const THeapSpacers spacers;
        EXPECT_NE(take(), page);
    }
}

TEST(FuzzOutcomes, OnlyOutcomesThatDoNotDependOnAddressesAreCompared) {
    const char* const addressed[] = {
        "var o; begin o := TObject.Create; Result := o shr 12 end",
        "var o; begin o := TObject.Create; Result := o shl 4 end",
    };
    for (const char* source : addressed) {
        const QByteArray bytes = StreamOf(source);
        const QString emitted = RunStream(bytes, true).Text;
        QString fast;
        {
            // The execution form's run where the heap lies otherwise; more
            // spacers while the allocator still hands back the same page.
            std::deque<THeapSpacers> elsewhere;
            for (int tries = 0; tries < 8 && (tries == 0 || fast == emitted); ++tries) {
                elsewhere.emplace_back();
                fast = RunStream(bytes, false).Text;
            }
        }
        ASSERT_NE(fast, emitted) << source;
        EXPECT_FALSE(OutcomesApart(emitted, fast, [&] { return RunStream(bytes, true).Text; })) << source;
    }
    // Outcomes that differ with the emitted records giving theirs again.
    EXPECT_TRUE(OutcomesApart(QStringLiteral("42"), QStringLiteral("43"), [] { return QStringLiteral("42"); }));
    EXPECT_FALSE(OutcomesApart(QStringLiteral("42"), QStringLiteral("42"), [] { return QStringLiteral("0"); }));
}

} // namespace
