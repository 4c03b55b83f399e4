/*
 * Builds an HTTP request from script calls, runs it and keeps the answer as text, JSON, stream and
 * headers. Headers, query, URL segments, form fields and bodies share one parameter list, told
 * apart by kind and name. Execute and ExecuteAsync both start with Prepare and end in
 * StoreResults; the asynchronous path sends on a worker thread and hands over on the
 * user-interface thread. Errors caught in either run are masked before they are shown.
 */
#include "wrappers/services/rest_client.h"

#include "environment/web_service_settings.h"
#include "platform/base/secret_masking.h"
#include "platform/rtl/json.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/threads.h"

#include <thread>

namespace kv {

namespace {

const QString kTextBody = QStringLiteral("kvBody");
const QString kStreamBody = QStringLiteral("kvStreamBody");

// Begins both the thrown errors and the StatusText of a failed asynchronous run, so the two read
// alike.
const QString kRequestError = QStringLiteral("Error executing request: ");

[[noreturn]] void RaiseRequestError(const QString& message) {
    throw Exception(kRequestError + message);
}

// What the request carries that no error text may show: its parameters of
// secret names (an API key header, a token in the query) and the proxy's
// password. A peer may repeat them in anything it answers.
TKnownSecrets RequestSecrets(const TRESTClient& client, const TRESTRequest& request) {
    TKnownSecrets secrets;
    for (int i = 0; i < request.Params.Count(); ++i) {
        const TRESTRequestParameter& p = request.Params.Item(i);
        // A stream parameter is left out, as only text values are masked. The name goes along
        // because it decides whether the value counts as secret.
        if (!p.Stream) secrets.AddField(p.Name, p.Value);
    }
    secrets.Add(client.ProxyPassword);
    return secrets;
}

QString ErrorText(const std::exception& e) {
    if (const auto* k = dynamic_cast<const Exception*>(&e)) return k->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// One asynchronous execution: its worker, the flag that cancels it, and
// what it brought back. Owner is read and cleared on the user-interface
// thread only; the worker never touches the REST object.
struct TKVRest::TAsyncRun {
    // Atomic because the destructor sets it on one thread while the worker reads it on another.
    std::atomic<bool> Cancelled{false};
    TKVRest* Owner = nullptr;
    std::thread Worker;
    // The worker writes these last three and FinishAsync reads them only after joining it, so they
    // need no lock.
    TRESTResponse Response;
    QString Error;
    bool Failed = false;
};

TKVRest::TKVRest()
    : TComponent(nullptr), FHeaders(std::make_unique<TStringList>()), FFormData(std::make_unique<TStringList>()),
      FResponseHeaders(std::make_unique<TStringList>()) {
    FClient.UserAgent = QStringLiteral("Kavrena TkvRest/1.0");
}

TKVRest::~TKVRest() {
    // All runs are cancelled before the first join, so that they wind down together and not one
    // after the other. Clearing Owner turns a hand-over that is already queued into a no-op.
    for (const auto& run : FRuns) {
        run->Cancelled = true;
        run->Owner = nullptr;
    }
    // Destroying a std::thread that is still joinable would end the program.
    for (const auto& run : FRuns)
        if (run->Worker.joinable()) run->Worker.join();
    if (FJSONResponse) FJSONResponse->Release();
}

// ---- parameters ----

void TKVRest::AddHeader(const QString& AKey, const QString& AValue) {
    // Removing first makes a second call with the same key replace the value, so the header is not
    // sent twice.
    FRequest.Params.Remove(AKey, pkHTTPHEADER);
    FRequest.Params.AddItem(AKey, AValue, pkHTTPHEADER, true);
}

void TKVRest::RemoveHeader(const QString& AKey) { FRequest.Params.Remove(AKey, pkHTTPHEADER); }

QString TKVRest::GetHeader(const QString& AKey) const {
    const TRESTRequestParameter* p = FRequest.Params.Find(AKey, pkHTTPHEADER);
    return p ? p->Value : QString();
}

TStrings* TKVRest::ListKind(TRESTRequestParameterKind kind) {
    // ListHeaders, ListQuery and ListUrlSegment share this one list, so each call overwrites what
    // the previous one returned; a caller who needs two must copy. Entries read like
    // "Accept:text/plain", and editing them does not change the request.
    FHeaders->Clear();
    for (int i = 0; i < FRequest.Params.Count(); ++i) {
        const TRESTRequestParameter& p = FRequest.Params.Item(i);
        if (p.Kind == kind) FHeaders->Add(p.Name + u':' + p.Value);
    }
    return FHeaders.get();
}

TStrings* TKVRest::ListHeaders() { return ListKind(pkHTTPHEADER); }

void TKVRest::AddQuery(const QString& AKey, const QString& AValue) {
    FRequest.Params.Remove(AKey, pkQUERY);
    FRequest.Params.AddItem(AKey, AValue, pkQUERY);
}

void TKVRest::RemoveQuery(const QString& AKey) { FRequest.Params.Remove(AKey, pkQUERY); }

QString TKVRest::GetQuery(const QString& AKey) const {
    const TRESTRequestParameter* p = FRequest.Params.Find(AKey, pkQUERY);
    return p ? p->Value : QString();
}

TStrings* TKVRest::ListQuery() { return ListKind(pkQUERY); }

void TKVRest::AddUrlSegment(const QString& AKey, const QString& AValue) {
    FRequest.Params.AddItem(AKey, AValue, pkURLSEGMENT);
}

void TKVRest::RemoveUrlSegment(const QString& AKey) { FRequest.Params.Remove(AKey, pkURLSEGMENT); }

QString TKVRest::GetUrlSegment(const QString& AKey) const {
    const TRESTRequestParameter* p = FRequest.Params.Find(AKey, pkURLSEGMENT);
    return p ? p->Value : QString();
}

TStrings* TKVRest::ListUrlSegment() { return ListKind(pkURLSEGMENT); }

void TKVRest::SetConnectTimeout(int value) {
    // One value serves for two limits: the connect timeout, kept in the request, and the read
    // timeout, kept in the client.
    FRequest.ConnectTimeout = value;
    FClient.ReadTimeout = value;
}

void TKVRest::AddBody(const QString& ABody, const QString& AContentType) {
    FRequest.Params.Remove(kTextBody, pkREQUESTBODY);
    FRequest.Params.AddItem(kTextBody, ABody, pkREQUESTBODY, false, AContentType);
}

void TKVRest::AddStreamBody(TStream* ABody, const QString& AContentType) {
    FRequest.Params.Remove(kTextBody, pkREQUESTBODY);
    FRequest.Params.AddStream(kTextBody, ABody, pkREQUESTBODY, AContentType);
}

// Goes by kind, so it removes text and stream bodies under either name but leaves form fields,
// which have a kind of their own.
void TKVRest::ClearBody() { FRequest.Params.RemoveKind(pkREQUESTBODY); }

// Drops headers, query, segments, form fields and bodies alike, so a script that reuses the object
// must add its headers again.
void TKVRest::ClearParams() { FRequest.Params.Clear(); }

QString TKVRest::Body() const {
    const TRESTRequestParameter* p = FRequest.Params.Find(kTextBody, pkREQUESTBODY);
    return p ? p->Value : QString();
}

// Takes the content type as it is now. Set ContentType before Body, since a later change does not
// reach the entry already added.
void TKVRest::SetBody(const QString& value) { AddBody(value, FContentType); }

TStrings* TKVRest::FormDataBody() {
    // Rebuilt from the request at each call, so edits to the returned list do not change what is
    // sent until it is assigned back.
    FFormData->Clear();
    for (int i = 0; i < FRequest.Params.Count(); ++i) {
        const TRESTRequestParameter& p = FRequest.Params.Item(i);
        if (p.Kind == pkGETorPOST) FFormData->Add(p.Name + u'=' + p.Value);
    }
    return FFormData.get();
}

void TKVRest::SetFormDataBody(TStrings* value) {
    FRequest.Params.Remove(kTextBody, pkREQUESTBODY);
    if (!value) return;
    const QChar separator = value->NameValueSeparator();
    for (int i = 0; i < value->Count(); ++i) {
        const QString line = value->Strings(i);
        // Only the first separator splits: with "=", "a=1=2" gives "a" and "1=2", "flag" gives an
        // empty value, and "=x" is skipped for want of a name.
        const qsizetype at = line.indexOf(separator);
        const QString name = at < 0 ? line : line.left(at);
        if (name.isEmpty()) continue;
        FRequest.Params.AddItem(name, at < 0 ? QString() : line.mid(at + 1), pkGETorPOST);
    }
}

TStream* TKVRest::StreamBody() const {
    const TRESTRequestParameter* p = FRequest.Params.Find(kStreamBody, pkREQUESTBODY);
    return p ? p->Stream.get() : nullptr;
}

void TKVRest::SetStreamBody(TStream* value) {
    // The text body goes, so that it is not sent along with the stream.
    FRequest.Params.Remove(kTextBody, pkREQUESTBODY);
    FRequest.Params.AddStream(kStreamBody, value, pkREQUESTBODY);
}

void TKVRest::SetContentType(const QString& value) {
    FContentType = value;
    FClient.ContentType = value;
}

// ---- execution ----

TRESTExchange TKVRest::Prepare() const {
    TRESTExchange exchange = PrepareRESTExchange(FClient, FRequest);
    // Read for each run, so a changed setting applies from the next request on.
    exchange.Http.AllowPlainHttp = WebServiceSettings().AllowPlainHttp;
    // Refused here already, so that an asynchronous run never starts; the
    // client applies the same rule to every redirect.
    CheckPlainHttp(exchange.Url, exchange.Http.AllowPlainHttp);
    return exchange;
}

void TKVRest::StoreResults(TRESTResponse response) {
    FRestResponse = std::move(response);
    FResponse = FRestResponse.Content;
    if (FJSONResponse) FJSONResponse->Release();
    // An empty response gives null, which the checks before AddRef and Release allow for.
    FJSONResponse = FResponse.isEmpty() ? nullptr : TJSONValue::ParseJSONValue(FResponse);
    // Held, so that a script's Free of it leaves the object's reference valid.
    if (FJSONResponse) FJSONResponse->AddRef();
    // Destroys the stream handed out for the earlier run, so a script must not keep StreamResponse
    // over another run.
    FStreamResponse.reset();
    if (!FRestResponse.RawBytes.isEmpty()) {
        FStreamResponse = std::make_unique<TMemoryStream>();
        FStreamResponse->WriteBuffer(FRestResponse.RawBytes.constData(), FRestResponse.RawBytes.size());
        // Writing left the position at the end, where a reader would find nothing.
        FStreamResponse->SetPosition(0);
    }
    FResponseHeaders->Clear();
    for (const QString& line : FRestResponse.Headers) FResponseHeaders->Add(line);
}

void TKVRest::Execute() {
    // Collected before the try, so that the handler can mask a failure of Prepare as well. When
    // the run fails, StoreResults is not reached and the previous results stay.
    const TKnownSecrets secrets = RequestSecrets(FClient, FRequest);
    try {
        StoreResults(RunRESTExchange(Prepare()));
    } catch (const std::exception& e) {
        RaiseRequestError(secrets.Mask(ErrorText(e)));
    }
}

void TKVRest::ExecuteAsync() {
    const TKnownSecrets secrets = RequestSecrets(FClient, FRequest);
    TRESTExchange exchange;
    try {
        // Errors found while preparing are raised to the caller at once; those of the run itself
        // arrive later, as a StatusText.
        exchange = Prepare();
    } catch (const std::exception& e) {
        RaiseRequestError(secrets.Mask(ErrorText(e)));
    }
    // Runs that have handed over are done with; drop them before adding one.
    std::erase_if(FRuns, [](const auto& run) { return run->Owner == nullptr; });
    auto run = std::make_shared<TAsyncRun>();
    run->Owner = this;
    FRuns.push_back(run);
    // The closure owns what it uses: a share of the run, a copy of the secrets and the exchange
    // itself. It is mutable so that the exchange can be moved out.
    run->Worker = std::thread([run, secrets, exchange = std::move(exchange)]() mutable {
        try {
            run->Response = RunRESTExchange(std::move(exchange), &run->Cancelled);
        } catch (const std::exception& e) {
            // An exception leaving the thread's function would end the program, so the failure is
            // carried over as masked text.
            run->Failed = true;
            run->Error = secrets.Mask(ErrorText(e));
        }
        // Cancelled means that the owner is being destroyed and will not take the result, so
        // nothing is queued.
        if (run->Cancelled) return;
        TThread::Queue(nullptr, [run] {
            // Runs on the user-interface thread, where Owner is also cleared, so the object cannot
            // vanish between the check and the call.
            if (run->Owner) run->Owner->FinishAsync(run);
        });
    });
}

void TKVRest::FinishAsync(const std::shared_ptr<TAsyncRun>& run) {
    if (run->Worker.joinable()) run->Worker.join();
    run->Owner = nullptr;
    // The parameter refers to the queued closure's own share, so erasing the list's share does not
    // destroy the run that is still read below.
    std::erase(FRuns, run);
    if (run->Failed) {
        // A failure is stored as an otherwise empty response, which also clears the text, JSON,
        // stream and headers of the earlier run.
        TRESTResponse failed;
        failed.StatusText = kRequestError + run->Error;
        StoreResults(std::move(failed));
    } else {
        StoreResults(std::move(run->Response));
    }
    // Comes after StoreResults, so the handler reads this run's results. Overlapping runs store
    // theirs in the order they finish, not the order they started.
    CompletedTrigger();
}

void TKVRest::CompletedTrigger() {
    // Scripts can also call this themselves; Execute does not, so a synchronous run raises no
    // event.
    if (OnCompleted) OnCompleted(this);
}

KV_REFLECT(TKVRest) {
    using T = TKVRest;
    c.Constructor<>("Create");
    c.Method("AddHeader", &T::AddHeader, {"AKey", "AValue"});
    c.Method("RemoveHeader", &T::RemoveHeader, {"AKey"});
    c.Method("GetHeader", &T::GetHeader, {"AKey"});
    c.Method("ListHeaders", &T::ListHeaders);
    c.Method("AddQuery", &T::AddQuery, {"AKey", "AValue"});
    c.Method("RemoveQuery", &T::RemoveQuery, {"AKey"});
    c.Method("GetQuery", &T::GetQuery, {"AKey"});
    c.Method("ListQuery", &T::ListQuery);
    c.Method("AddUrlSegment", &T::AddUrlSegment, {"AKey", "AValue"});
    c.Method("RemoveUrlSegment", &T::RemoveUrlSegment, {"AKey"});
    c.Method("GetUrlSegment", &T::GetUrlSegment, {"AKey"});
    c.Method("ListUrlSegment", &T::ListUrlSegment);
    // The Get and Set pairs from here on reach the same state as the published properties of those
    // names below, so a script may use either form.
    c.Method("GetSecureProtocols", &T::GetSecureProtocols);
    c.Method("SetSecureProtocols", &T::SetSecureProtocols, {"AValue"});
    c.Method("GetConnectTimeout", &T::GetConnectTimeout);
    c.Method("SetConnectTimeout", &T::SetConnectTimeout, {"AValue"});
    c.Method("GetProxyServer", &T::GetProxyServer);
    c.Method("SetProxyServer", &T::SetProxyServer, {"AValue"});
    c.Method("GetProxyPort", &T::GetProxyPort);
    c.Method("SetProxyPort", &T::SetProxyPort, {"AValue"});
    c.Method("GetProxyUsername", &T::GetProxyUsername);
    c.Method("SetProxyUsername", &T::SetProxyUsername, {"AValue"});
    c.Method("GetProxyPassword", &T::GetProxyPassword);
    c.Method("SetProxyPassword", &T::SetProxyPassword, {"AValue"});
    c.Method("GetResource", &T::GetResource);
    c.Method("SetResource", &T::SetResource, {"AValue"});
    c.Method("GetResponseHeaders", &T::GetResponseHeaders);
    c.Method("AddBody", &T::AddBody, {"ABody", "AContentType"});
    c.Method("AddStreamBody", &T::AddStreamBody, {"ABody", "AContentType"});
    c.Method("ClearBody", &T::ClearBody);
    c.Method("ClearParams", &T::ClearParams);
    c.Method("Execute", &T::Execute);
    c.Method("ExecuteAsync", &T::ExecuteAsync);
    c.Method("CompletedTrigger", &T::CompletedTrigger);

    c.Published("BaseURL", &T::BaseURL, &T::SetBaseURL);
    c.Published("Method", &T::Method, &T::SetMethod);
    c.Published("Accept", &T::Accept, &T::SetAccept);
    // The results have getters only: a script reads them, and StoreResults alone replaces them.
    c.Published("Response", &T::Response);
    c.Published("JSONResponse", &T::JSONResponse);
    c.Published("StreamResponse", &T::StreamResponse);
    c.Published("StatusCode", &T::StatusCode);
    c.Published("StatusText", &T::StatusText);
    c.Published("Body", &T::Body, &T::SetBody);
    c.Published("FormDataBody", &T::FormDataBody, &T::SetFormDataBody);
    c.Published("StreamBody", &T::StreamBody, &T::SetStreamBody);
    c.Published("ContentType", &T::ContentType, &T::SetContentType);
    c.Published("SecureProtocols", &T::GetSecureProtocols, &T::SetSecureProtocols);
    c.Published("ConnectTimeout", &T::GetConnectTimeout, &T::SetConnectTimeout);
    c.Published("ProxyPassword", &T::GetProxyPassword, &T::SetProxyPassword);
    c.Published("ProxyPort", &T::GetProxyPort, &T::SetProxyPort);
    c.Published("ProxyServer", &T::GetProxyServer, &T::SetProxyServer);
    c.Published("ProxyUsername", &T::GetProxyUsername, &T::SetProxyUsername);
    c.Published("Resource", &T::GetResource, &T::SetResource);
    c.Published("ResponseHeaders", &T::GetResponseHeaders);
    c.Event("OnCompleted", &T::OnCompleted);
}

} // namespace kv
