/*
 * Keeps the parameters of a REST request, turns a client and a request into one exchange, and runs
 * it. PrepareRESTExchange walks the parameter list once and sorts it by kind, then chooses the
 * body and finishes the address and the headers. The exchange holds its own values, so it does not
 * depend on the request afterwards. RunRESTExchange sends it and decodes the reply into text,
 * keeping the raw bytes too.
 */
#include "platform/net/rest_request.h"

#include "platform/rtl/reflection_builder.h"

#include <QStringDecoder>
#include <QUrl>

namespace kv {

KV_REFLECT_ENUM(TRESTRequestMethod, "rmPOST", "rmPUT", "rmGET", "rmDELETE", "rmPATCH")
KV_REFLECT_ENUM(THTTPSecureProtocol, "SSL2", "SSL3", "TLS1", "TLS11", "TLS12", "TLS13")
KV_REFLECT_SET(THTTPSecureProtocols)

// ---- parameters ----

TRESTRequestParameter& TRESTRequestParameterList::Place(const QString& name) {
    // The match ignores case, while Find and Remove compare exactly: after adding "Id" and then
    // "ID" there is one item, named "ID", and Find("Id") gives null. The matched item is reset
    // first, so no value, kind or stream of the old parameter survives.
    for (auto& item : FItems)
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0) {
            *item = TRESTRequestParameter();
            item->Name = name;
            return *item;
        }
    // Items are held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    FItems.push_back(std::make_unique<TRESTRequestParameter>());
    FItems.back()->Name = name;
    return *FItems.back();
}

TRESTRequestParameter& TRESTRequestParameterList::AddItem(const QString& name, const QString& value,
                                                          TRESTRequestParameterKind kind, bool doNotEncode,
                                                          const QString& contentType) {
    TRESTRequestParameter& p = Place(name);
    p.Value = value;
    p.Kind = kind;
    p.DoNotEncode = doNotEncode;
    p.ContentType = contentType;
    return p;
}

TRESTRequestParameter& TRESTRequestParameterList::AddStream(const QString& name, TStream* source,
                                                            TRESTRequestParameterKind kind,
                                                            const QString& contentType) {
    // The bytes are copied before AddItem touches the list, so a read that throws leaves the
    // parameters as they were. A null or empty source still yields a stream, one with no bytes.
    auto copy = std::make_unique<TMemoryStream>();
    if (source && source->Size() > 0) copy->CopyFrom(source, 0);
    copy->SetPosition(0);
    TRESTRequestParameter& p = AddItem(name, QString(), kind, false, contentType);
    // Set after AddItem, which returns a parameter without a stream.
    p.Stream = std::move(copy);
    return p;
}

// The list keeps ownership; the pointer is valid until that item is removed or the list is
// cleared.
TRESTRequestParameter* TRESTRequestParameterList::Find(const QString& name, TRESTRequestParameterKind kind) const {
    for (const auto& item : FItems)
        if (item->Kind == kind && item->Name == name) return item.get();
    return nullptr;
}

void TRESTRequestParameterList::Remove(const QString& name, TRESTRequestParameterKind kind) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if ((*it)->Kind == kind && (*it)->Name == name) {
            FItems.erase(it);
            // Leaves at once, because the erase has made the iterator invalid.
            return;
        }
}

void TRESTRequestParameterList::RemoveKind(TRESTRequestParameterKind kind) {
    std::erase_if(FItems, [kind](const auto& item) { return item->Kind == kind; });
}

// ---- building the exchange ----

namespace {

QByteArray RestMethodName(TRESTRequestMethod method) {
    switch (method) {
    case rmPOST: return "POST";
    case rmPUT: return "PUT";
    case rmDELETE: return "DELETE";
    case rmPATCH: return "PATCH";
    case rmGET: break;
    }
    return "GET";
}

// Decides only where form fields go. A body parameter becomes the body whatever the method is.
bool RestMethodHasBody(TRESTRequestMethod method) {
    return method == rmPOST || method == rmPUT || method == rmPATCH;
}

QByteArray RestParamBytes(const TRESTRequestParameter& p) {
    // A stream wins over Value, which AddStream leaves empty.
    return p.Stream ? p.Stream->Bytes() : p.Value.toUtf8();
}

QByteArray RestEncoded(const TRESTRequestParameter& p, const QString& text) {
    // With encoding, "a b" becomes "a%20b" and "&" becomes "%26", so a value cannot split a query
    // or form pair.
    return p.DoNotEncode ? text.toUtf8() : QUrl::toPercentEncoding(text);
}

// The TLS range a protocol set allows: its lowest and highest TLS member.
void RestApplyProtocols(THTTPClient& http, THTTPSecureProtocols protocols) {
    // An empty set leaves both limits at their defaults.
    if (protocols.IsEmpty()) return;
    // Must stay in ascending order: the first match sets the minimum and the last one the maximum.
    // {TLS11, TLS13} gives the range 1.1 to 1.3, which takes in 1.2 as well.
    static const std::pair<THTTPSecureProtocol, TTLSVersion> versions[] = {
        {TLS1, TTLSVersion::TLS1_0}, {TLS11, TTLSVersion::TLS1_1}, {TLS12, TTLSVersion::TLS1_2},
        {TLS13, TTLSVersion::TLS1_3}};
    for (const auto& [protocol, version] : versions)
        if (protocols.Contains(protocol)) {
            if (http.MinTLS == TTLSVersion::Default) http.MinTLS = version;
            http.MaxTLS = version;
        }
    // Still Default means the set held no TLS member. SSL members beside a TLS one are passed over
    // without an error.
    if (http.MinTLS == TTLSVersion::Default)
        throw ERESTException(QStringLiteral("SSL 2 and SSL 3 are not supported: allow TLS1, TLS11, TLS12 or TLS13"));
}

QString RestJoin(const QString& base, const QString& resource) {
    if (resource.isEmpty()) return base;
    if (base.isEmpty()) return resource;
    const bool slashA = base.endsWith(u'/'), slashB = resource.startsWith(u'/');
    if (slashA && slashB) return base + resource.mid(1);
    if (slashA || slashB) return base + resource;
    return base + u'/' + resource;
}

} // namespace

TRESTExchange PrepareRESTExchange(const TRESTClient& client, const TRESTRequest& request) {
    if (client.BaseURL.trimmed().isEmpty()) throw ERESTException(QStringLiteral("No base URL is set"));
    TRESTExchange x;
    x.Method = RestMethodName(request.Method);
    x.Http.ConnectionTimeout = request.ConnectTimeout;
    x.Http.ResponseTimeout = client.ReadTimeout;
    x.Http.ProxyServer = client.ProxyServer;
    x.Http.ProxyPort = client.ProxyPort;
    x.Http.ProxyUserName = client.ProxyUsername;
    x.Http.ProxyPassword = client.ProxyPassword;
    RestApplyProtocols(x.Http, client.SecureProtocols);

    const TRESTRequestParameterList& params = request.Params;
    QString resource = request.Resource;
    // These point into request.Params and are used only during this call; the exchange gets bytes,
    // not pointers.
    std::vector<const TRESTRequestParameter*> bodies, fields;
    QByteArray query;
    auto addQuery = [&query](const QByteArray& pair) { query += (query.isEmpty() ? "" : "&") + pair; };
    bool userAgentSet = false, acceptSet = false, contentTypeSet = false;
    for (int i = 0; i < params.Count(); ++i) {
        const TRESTRequestParameter& p = params.Item(i);
        switch (p.Kind) {
        case pkURLSEGMENT:
            // Replaces every "{name}" in the resource, case-sensitively: "users/{id}" with the
            // value "a/b" gives "users/a%2Fb". Encoding also turns braces into %7B and %7D, so an
            // encoded value cannot form a placeholder for a later segment.
            resource.replace(u'{' + p.Name + u'}', QString::fromLatin1(RestEncoded(p, p.Value)));
            break;
        case pkQUERY: addQuery(RestEncoded(p, p.Name) + '=' + RestEncoded(p, p.Value)); break;
        case pkHTTPHEADER:
            // The three flags note headers the caller supplied, in any letter case, so that the
            // defaults at the end do not add a second one.
            userAgentSet |= p.Name.compare(u"User-Agent", Qt::CaseInsensitive) == 0;
            acceptSet |= p.Name.compare(u"Accept", Qt::CaseInsensitive) == 0;
            contentTypeSet |= p.Name.compare(u"Content-Type", Qt::CaseInsensitive) == 0;
            x.Headers.append({p.Name.toUtf8(), p.Value.toUtf8()});
            break;
        case pkREQUESTBODY: bodies.push_back(&p); break;
        case pkGETorPOST: fields.push_back(&p); break;
        }
    }
    QByteArray contentType;
    // Form fields become the body only when no body parameter claims it. The fields x = 1 and y =
    // "a b" give "x=1&y=a%20b".
    if (RestMethodHasBody(request.Method) && bodies.empty() && !fields.empty()) {
        for (const TRESTRequestParameter* f : fields)
            x.Body += (x.Body.isEmpty() ? "" : "&") + RestEncoded(*f, f->Name) + '=' + RestEncoded(*f, f->Value);
        contentType = "application/x-www-form-urlencoded";
    } else {
        // Runs after the loop over the parameters, so these pairs follow all the pkQUERY ones,
        // wherever they stood in the list.
        for (const TRESTRequestParameter* f : fields) addQuery(RestEncoded(*f, f->Name) + '=' + RestEncoded(*f, f->Value));
        if (bodies.size() == 1) {
            x.Body = RestParamBytes(*bodies[0]);
            // The parameter's own type comes first, then the client's. If both are empty, a stream
            // falls back to octet-stream and a text body gets no default type.
            contentType = (bodies[0]->ContentType.isEmpty() ? client.ContentType : bodies[0]->ContentType).toUtf8();
            if (contentType.isEmpty() && bodies[0]->Stream) contentType = "application/octet-stream";
        } else if (bodies.size() > 1) {
            TMultipartFormData form;
            for (const TRESTRequestParameter* b : bodies)
                form.AddPart(b->Name, RestParamBytes(*b), b->ContentType.toUtf8());
            x.Body = form.Body();
            // The type has to come from the same form object as the body, since it names the
            // boundary that separates the parts.
            contentType = form.ContentType();
        }
    }

    x.Url = RestJoin(client.BaseURL, resource);
    if (!query.isEmpty()) x.Url += (x.Url.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(query);
    if (!userAgentSet && !client.UserAgent.isEmpty()) x.Headers.prepend({"User-Agent", client.UserAgent.toUtf8()});
    if (!acceptSet && !request.Accept.isEmpty()) x.Headers.append({"Accept", request.Accept.toUtf8()});
    if (!contentTypeSet && !contentType.isEmpty()) x.Headers.append({"Content-Type", contentType});
    return x;
}

namespace {

// For text/html; charset="utf-8" this gives utf-8: the 8 characters of "charset=" are cut off,
// then a surrounding pair of quotes. No charset gives a null string.
QString RestCharset(const QString& contentType) {
    for (const QString& part : contentType.split(u';')) {
        const QString t = part.trimmed();
        if (t.startsWith(u"charset=", Qt::CaseInsensitive)) {
            QString name = t.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return QString();
}

} // namespace

TRESTResponse RunRESTExchange(TRESTExchange x, const std::atomic<bool>* cancelled) {
    // The exchange is taken by value, so the flag is set on this call's copy. The caller must keep
    // the flag alive until the call returns.
    x.Http.Cancelled = cancelled;
    THTTPResponse reply = x.Http.Execute(x.Method, x.Url, x.Body, x.Headers);
    TRESTResponse r;
    r.StatusCode = reply.StatusCode;
    r.StatusText = reply.StatusText;
    for (const auto& [name, value] : reply.Headers)
        r.Headers << QString::fromLatin1(name) + u'=' + QString::fromLatin1(value);
    r.ContentType = reply.HeaderValue("Content-Type");
    const QString charset = RestCharset(r.ContentType);
    const QByteArray charsetName = charset.isEmpty() ? QByteArray("UTF-8") : charset.toLatin1();
    QStringDecoder decoder(charsetName.constData());
    // A charset name the decoder does not know falls back to UTF-8 instead of failing the
    // exchange.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    r.Content = decoder.decode(reply.Content);
    // Moved last, since the decoding above still needs the bytes.
    r.RawBytes = std::move(reply.Content);
    return r;
}

} // namespace kv
