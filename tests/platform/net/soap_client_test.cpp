// The SOAP client: the envelopes it writes in both styles, how it reads
// replies whatever their prefixes, the errors of replies that are no
// answer, and the addresses it refuses before sending anything.

#include "platform/net/soap_client.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Tests the two halves of a SOAP call without a network: envelopes from WriteSoapRequest are
// parsed back into a flat list by Elements, and ReadSoapReply is given literal replies with a
// status. Two small interface descriptions, one for each style, supply the names and namespaces.
// Only the last test makes calls through THTTPRIO, which looks the interface up by name, so it has
// to be registered first. Faults, unusable replies and refused or failed connections each raise
// their own exception type.
constexpr char kEnv[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Describes a service with one operation. Style keeps its default, for which the tests expect the
// rpc form with typed arguments.
TSoapInterfaceInfo RpcInterface() {
    TSoapInterfaceInfo info;
    info.Name = QStringLiteral("ITestRpc");
    info.Namespace = QStringLiteral("urn:test-rpc");
    // ActionOf puts the name of the operation in place of the marker, so Echo gives
    // urn:test-rpc#Echo.
    info.SoapAction = QStringLiteral("urn:test-rpc#%operationName%");
    // An operation is its name, the element that holds its result, and whether that element may be
    // missing from a reply.
    info.Operations.append({QStringLiteral("Echo"), QStringLiteral("return"), false});
    return info;
}

TSoapInterfaceInfo DocumentInterface() {
    TSoapInterfaceInfo info;
    info.Name = QStringLiteral("ITestDoc");
    info.Namespace = QStringLiteral("http://test.example/doc/");
    // There is no marker in this action, so ActionOf returns it unchanged.
    info.SoapAction = info.Namespace + QStringLiteral("Run");
    info.Style = TSoapStyle::DocumentLiteral;
    info.Operations.append({QStringLiteral("Run"), QStringLiteral("RunResult"), true});
    return info;
}

struct TElement {
    // An attribute the element does not have is left as the empty text, which the document style
    // test relies on.
    QString Ns, Name, Text, Type, EncodingStyle;
};

// The elements of an envelope in document order, with their own text.
std::vector<TElement> Elements(const QByteArray& xml) {
    std::vector<TElement> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // Attributes are looked up by namespace and not by prefix, so the writer may choose
            // its prefixes freely.
            out.push_back({r.namespaceUri().toString(), r.name().toString(), QString(),
                           r.attributes().value("http://www.w3.org/2001/XMLSchema-instance", "type").toString(),
                           r.attributes().value(kEnv, "encodingStyle").toString()});
        } else if (r.isCharacters() && !out.empty()) {
            // Text goes to the element opened last, and in pieces, since the parser may split it.
            // Text after a closed child would land on that child; the envelopes here carry their
            // values only in elements without children.
            out.back().Text += r.text();
        }
    }
    // The loop also ends at the first XML error, with a list that is merely short, so a malformed
    // envelope has to be caught here.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

TEST(SoapClient, RpcEnvelopeQualifiesTheCallAndTypesItsArguments) {
    // Holds the characters that need escaping, one beyond ASCII and a line break with a carriage
    // return. An XML parser turns a raw CR LF into LF, so the writer must use a character
    // reference for the CR to keep it.
    const QString awkward = QStringLiteral("a<b>&\"c\" ç\r\nd");
    const TSoapInterfaceInfo intf = RpcInterface();
    const auto e = Elements(WriteSoapRequest(intf, intf.Operations[0],
                                             {{"kvToken", "T1"}, {"kvCommand", awkward}, {"kvData", ""}}));
    // Envelope, Body, Echo and the three arguments.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].Ns + " " + e[0].Name, QString(kEnv) + " Envelope");
    EXPECT_EQ(e[1].Name, "Body");
    EXPECT_EQ(e[1].EncodingStyle, "http://schemas.xmlsoap.org/soap/encoding/");
    EXPECT_EQ(e[2].Ns + " " + e[2].Name, "urn:test-rpc Echo");
    // In rpc style the call is qualified but its arguments are not, hence nothing before the first
    // bar.
    EXPECT_EQ(e[3].Ns + "|" + e[3].Name + "|" + e[3].Text + "|" + e[3].Type, "|kvToken|T1|xsd:string");
    EXPECT_EQ(e[4].Name, "kvCommand");
    EXPECT_EQ(e[4].Text, awkward) << "the carriage return survives the parser's line-end handling";
    // An empty argument is still written as an element of its own.
    EXPECT_EQ(e[5].Name + "|" + e[5].Text, "kvData|");
}

TEST(SoapClient, DocumentEnvelopeIsLiteralInTheTargetNamespace) {
    const TSoapInterfaceInfo intf = DocumentInterface();
    const auto e = Elements(WriteSoapRequest(intf, intf.Operations[0], {{"Param", "[a;b]"}}));
    ASSERT_EQ(e.size(), 4u);
    EXPECT_TRUE(e[1].EncodingStyle.isEmpty());
    EXPECT_EQ(e[2].Ns + " " + e[2].Name, "http://test.example/doc/ Run");
    // Unlike in rpc style, the parameter shares the namespace of the call and carries no type.
    EXPECT_EQ(e[3].Ns + " " + e[3].Name + " " + e[3].Text, "http://test.example/doc/ Param [a;b]");
    EXPECT_TRUE(e[3].Type.isEmpty());
    EXPECT_EQ(intf.ActionOf("Run"), "http://test.example/doc/Run");
    EXPECT_EQ(RpcInterface().ActionOf("Echo"), "urn:test-rpc#Echo");
}

TEST(SoapClient, RepliesAreReadByLocalNames) {
    const TSoapOperationInfo rpc{"Echo", "return", false};
    const struct {
        const char* Reply;
        const char* Result;
    } cases[] = {
        {R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>
            <NS1:EchoResponse xmlns:NS1="urn:test-rpc"><return xsi:type="xsd:string"
            xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">x &amp; y</return></NS1:EchoResponse>
            </SOAP-ENV:Body></SOAP-ENV:Envelope>)",
         "x & y"},
        {R"(<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Header><h/></s:Header>
            <s:Body><EchoResponse xmlns="urn:test-rpc"><other>no</other><return>ok</return></EchoResponse></s:Body></s:Envelope>)",
         "ok"},
        {R"(<Envelope><Body><r><return xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:nil="true"/></r></Body></Envelope>)",
         ""},
    };
    // The rows vary the prefixes, drop namespaces altogether, put a header and a sibling before
    // the result and mark it as nil, which reads as the empty text.
    for (const auto& c : cases) EXPECT_EQ(ReadSoapReply(rpc, 200, c.Reply), c.Result) << c.Reply;

    const TSoapOperationInfo optional{"Run", "RunResult", true};
    EXPECT_EQ(ReadSoapReply(optional, 200, R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">
        <soap:Body><RunResponse xmlns="http://test.example/doc/"/></soap:Body></soap:Envelope>)"),
              "")
        << "an optional return that is missing is the empty text";
}

TEST(SoapClient, AFaultRaisesItsFaultStringWhateverTheStatus) {
    const QByteArray fault = R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
        <soap:Fault><faultcode>soap:Server</faultcode><faultstring>Invalid login</faultstring></soap:Fault>
        </soap:Body></soap:Envelope>)";
    // A fault is looked for before the status is judged: with 500 its own text wins over the HTTP
    // error, and with 200 it is not taken for a result.
    for (int status : {500, 200}) {
        try {
            ReadSoapReply({"Echo", "return", false}, status, fault);
            ADD_FAILURE() << "no fault raised for status " << status;
        } catch (const ESOAPFault& e) {
            EXPECT_EQ(e.Message(), "Invalid login");
            EXPECT_EQ(e.FaultCode(), "soap:Server");
        }
    }
}

TEST(SoapClient, RepliesThatAreNoAnswerRaiseClearErrors) {
    const struct {
        int Status;
        const char* Body;
        const char* Message;
    } cases[] = {
        {404, "<html><body>Not here</body></html>", "The SOAP call Echo failed: HTTP 404 Not Found"},
        {500, "", "The SOAP call Echo failed: HTTP 500 Internal Server Error"},
        {302, "", "The SOAP call Echo failed: HTTP 302 Found"},
        {200, "{\"value\":\"x\"}", "The reply to Echo is not a SOAP envelope"},
        {200, "<Envelope><Body><EchoResponse><result>x</result></EchoResponse></Body></Envelope>",
         "The reply to Echo has no element return"},
        {200, "<Envelope><Header/></Envelope>", "The reply to Echo has no SOAP body"},
        {200, "<Envelope><Body><EchoResponse><return>x</return>", "The reply to Echo is not well-formed XML"},
    };
    // Only the number of the status is passed in, so the reader supplies the words, such as Not
    // Found for 404. The last row breaks off after a complete return element and still raises, so
    // a value counts only once the whole text has been read.
    for (const auto& c : cases) {
        try {
            ReadSoapReply({"Echo", "return", false}, c.Status, c.Body);
            ADD_FAILURE() << "no error for " << c.Body;
        } catch (const ESOAPReplyError& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Body;
            // The status is kept even when it was 200 and the content was at fault.
            EXPECT_EQ(e.StatusCode(), c.Status);
        }
    }
}

TEST(SoapClient, PlainHttpToAnotherMachineIsRefusedBeforeAnythingIsSent) {
    // Invoke finds the interface by its name in this shared registry, so registering comes before
    // the first call.
    InvRegistry().RegisterInterface(RpcInterface());
    THTTPRIO rio;
    // Names under .invalid are reserved never to resolve, so even a call that is let through
    // reaches nobody.
    rio.URL = QStringLiteral("http://service.example.invalid/soap");
    try {
        rio.Invoke("ITestRpc", "Echo", {});
        FAIL() << "no error";
    } catch (const ENetHTTPClientException& e) {
        EXPECT_EQ(e.Message(), "ITestRpc is not called over plain http outside this machine: "
                               "http://service.example.invalid/soap");
    }
    // Allowed by the caller, the call goes out (and fails: the name does not resolve).
    rio.AllowPlainHttp = true;
    try {
        rio.Invoke("ITestRpc", "Echo", {});
        FAIL() << "no error";
    } catch (const ENetHTTPClientException& e) {
        // The call still fails, now for want of an address; a message without these words shows
        // that the refusal no longer applies.
        EXPECT_FALSE(e.Message().contains("plain http")) << e.Message().toStdString();
    }

    rio.URL.clear();
    // With only the location of a description and no URL the call raises, since the client does
    // not fetch the description to learn the address.
    rio.WSDLLocation = QStringLiteral("http://127.0.0.1/wsdl/ITestRpc");
    EXPECT_THROW(rio.Invoke("ITestRpc", "Echo", {}), ENetHTTPClientException) << "descriptions are not read";
    EXPECT_THROW(rio.Invoke("INotThere", "Echo", {}), Exception);
}

} // namespace
