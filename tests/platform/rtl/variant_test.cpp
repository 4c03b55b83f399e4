#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(Variant, SizeAndStringSharing) {
    EXPECT_LE(sizeof(Variant), 32u);
    Variant a(QStringLiteral("hello world, a text long enough to live on the heap"));
    Variant b = a;
    EXPECT_EQ(a.RawString().constData(), b.RawString().constData());
}
