#pragma once
// TKvHttp: a GET or a form POST that answers the body, or "Error: " and the
// reason when the request fails (a refused status included). ResponseCode
// and ResponseText tell the last request's status, so a caller can tell a
// failure from a body that starts with "Error: "; 0 and "" when no answer
// came at all. Plain http goes only to this machine unless the web
// services' AllowPlainHttp setting allows it (redirects included).

#include "platform/rtl/component.h"
#include "platform/rtl/string_list.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TKvHttp : public TComponent {
    KV_OBJECT(TKvHttp, TComponent)
public:
    explicit TKvHttp(TComponent* AOwner) : TComponent(AOwner) {}
    QString GetRequest(const QString& AURL);
    // AParams: name=value lines, sent as application/x-www-form-urlencoded.
    QString PostRequest(const QString& AURL, TStrings* AParams);
    int ResponseCode() const { return FResponseCode; }
    const QString& ResponseText() const { return FResponseText; }

    KV_WRAPPER_TAGS

private:
    template <class Call> QString Answer(Call call);
    int FResponseCode = 0;
    QString FResponseText;
};

const std::vector<TClass>& HttpRequestClasses();

} // namespace kv
