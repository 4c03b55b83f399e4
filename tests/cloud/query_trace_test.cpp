// The query trace: what is listed, when the console sees the list, and that
// the session's secrets never appear in it.

#include "cloud/auth_service.h"
#include "cloud/cloud_context.h"
#include "cloud/query_trace.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(QueryTrace, ListsFailureTextsAndWritesTheWholeListFromTheFourth) {
    TCloudContext context;
    // The scope makes this test's own context the current one, so the list and the sink start
    // fresh. It is declared after the context and is therefore destroyed before it.
    const TCloudContextScope own(context);
    QStringList written;
    // The sink stands in for the console. It gets the whole list as one text on each write, so the
    // size of "written" counts writes, not entries.
    SetQueryTraceSink([&](const QString& text) { written.append(text); });
    ASSERT_TRUE(QueryTraceEntries().isEmpty()) << "a new context's list is empty";

    TraceQueryW(QStringLiteral(
        "AuthService.SendQuery2Server EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberFirms] ''"));
    TraceQueryW(QStringLiteral("Error during loading Firms"));
    TraceQueryW(QStringLiteral("ERROR -> EXEC ZBNCLOUD..[PrgProc_SG_Cloud_X] 'a'"));
    TraceQueryW(QStringLiteral("third"));
    // The SendQuery2Server line is missing because it reports a normal send. In the failure text
    // "EXEC ZBNCLOUD.." is shortened to "_" and the procedure name to "_X".
    EXPECT_EQ(QueryTraceEntries(),
              (QStringList{QStringLiteral("Error during loading Firms"), QStringLiteral("ERROR -> _[_X] 'a'"),
                           QStringLiteral("third")}));
    EXPECT_TRUE(written.isEmpty()) << "nothing until a fourth entry";

    TraceQueryW(QStringLiteral("fourth"));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0],
              QStringLiteral("Error during loading Firms\r\nERROR -> _[_X] 'a'\r\nthird\r\nfourth\r\n"));
    TraceQueryW(QStringLiteral("AuthService.SendQuery2Server EXEC x"));
    EXPECT_EQ(written.size(), 2) << "every call writes the list again, also one that adds nothing";
    EXPECT_EQ(written[1], written[0]);

    // The session's token and key are masked.
    AuthService().SetToken(QStringLiteral("aaa.eyJVc2VyIjoiMTIzNDU2Nzg5MGFiYyIsImV4cCI6MTIzNDU2Nzg5MH0.sig"));
    // Builds a text from the live token and key, so the mask is tested on the values the session
    // really holds.
    TraceQueryW(QStringLiteral("failed with ") + AuthService().GetToken() + QLatin1Char(' ') +
                AuthService().GetSecretKey());
    EXPECT_EQ(QueryTraceEntries().last(), QStringLiteral("failed with *** ***"));
    // So is its session GUID (the "User" claim), which signs every statement.
    TraceQueryW(QStringLiteral("Error during loading projects: EXEC ZBNCLOUD..[PrgProc_SG_Cloud_X] '','1234567890abc'"));
    // Only the GUID between the quotes is replaced; the quotes and the empty first argument stay
    // readable.
    EXPECT_EQ(QueryTraceEntries().last(), QStringLiteral("Error during loading projects: _[_X] '','***'"));
    AuthService().SetToken(QString());

    // Ten more entries than the list can hold. The size stays at the limit and the last entry is
    // number limit + 9, so older entries make room for new ones.
    for (int i = 0; i < kQueryTraceLimit + 10; ++i) TraceQueryW(QStringLiteral("entry %1").arg(i));
    EXPECT_EQ(QueryTraceEntries().size(), kQueryTraceLimit);
    EXPECT_EQ(QueryTraceEntries().last(), QStringLiteral("entry %1").arg(kQueryTraceLimit + 9));
}

} // namespace
