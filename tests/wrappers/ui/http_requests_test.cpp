// The scripts' HTTP requests against the cloud stand-in: a body, a refused
// status and a closed port, each with the status the caller can check.

#include "platform/rtl/string_list.h"
#include "tests/support/cloudsim.h"
#include "tests/support/loopback.h"
#include "wrappers/ui/http_requests.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(HttpRequests, BodiesOrErrorTextsWithTheStatusBeside) {
    kv::test::TCloudSimWorld world(QStringLiteral("pictures"));
    TKvHttp http(nullptr);
    // One string carries either the body or an error text, so a caller tells them apart by the
    // "Error: " prefix or by ResponseCode.
    const QString body = http.GetRequest(world.Url(QStringLiteral("/static/red.png")));
    EXPECT_FALSE(body.startsWith(QStringLiteral("Error: ")));
    EXPECT_FALSE(body.isEmpty());
    EXPECT_EQ(http.ResponseCode(), 200);

    const QString missing = http.GetRequest(world.Url(QStringLiteral("/static/missing.png")));
    EXPECT_EQ(missing, QStringLiteral("Error: HTTP/1.1 404 Not Found"));
    EXPECT_EQ(http.ResponseCode(), 404);
    EXPECT_EQ(http.ResponseText(), QStringLiteral("Not Found"));

    TStringList params;
    params.Add(QStringLiteral("a=1 2"));
    // No server is expected on port 1, so the connection itself fails. The code and text must drop
    // back to 0 and empty; otherwise the 404 of the request before would look like the answer to
    // this one.
    const QString closed = http.PostRequest(QStringLiteral("http://127.0.0.1:1/echo"), &params);
    EXPECT_TRUE(closed.startsWith(QStringLiteral("Error: "))) << closed.toStdString();
    EXPECT_EQ(http.ResponseCode(), 0) << "no answer came";
    EXPECT_EQ(http.ResponseText(), QString());
}

// The stand-in's echo: a form post arrives encoded with its content type.
TEST(HttpRequests, AFormPostArrivesEncodedAndErrorsKeepTheirStatus) {
    kv::test::TCloudSimWorld world;
    TKvHttp http(nullptr);
    TStringList params;
    params.Add(QStringLiteral("name=Ayşe & Co"));
    params.Add(QStringLiteral("empty"));
    // The echo replies with JSON that describes the request it received. An error text would not
    // parse, and the exception would fail the test here.
    const auto echo = nlohmann::json::parse(http.PostRequest(world.Url(QStringLiteral("/echo")), &params).toStdString());
    EXPECT_EQ(echo["method"], "POST");
    // Names and values are percent-encoded as UTF-8: ş is the bytes C5 9F, a space is %20 and not
    // a plus, and & is %26 so that it cannot split the field. An entry without an equals sign is
    // sent with an empty value.
    EXPECT_EQ(echo["body"], "name=Ay%C5%9Fe%20%26%20Co&empty=");
    EXPECT_EQ(echo["content_type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(http.ResponseCode(), 200);

    EXPECT_EQ(http.GetRequest(world.Url(QStringLiteral("/echo/status/404"))),
              QStringLiteral("Error: HTTP/1.1 404 Not Found"));
    EXPECT_EQ(http.ResponseCode(), 404);

    // The helper supplies a port without a listener, so the outcome does not hang on a fixed
    // number.
    const QString closed = http.GetRequest(QStringLiteral("http://127.0.0.1:%1/echo").arg(kv::test::ClosedLoopbackPort()));
    EXPECT_TRUE(closed.startsWith(QStringLiteral("Error: "))) << closed.toStdString();
    EXPECT_EQ(http.ResponseCode(), 0);
}
