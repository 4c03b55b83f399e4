#pragma once
// Recording stand-ins for the screens a list screen leads to (the detail
// form, the quick add panel): each call writes one line, and the client's
// own routes come back when the recorder goes.

#include "business/list_screen_routes.h"
#include "business/list_template_form.h"

#include <QStringList>

namespace kv::test {

class TListRouteRecorder {
public:
    TListRouteRecorder() : FSaved(ListScreenRoutes()) {
        TListScreenRoutes& r = ListScreenRoutes();
        r.ShowTemplateDetail = [this](TCommonCustomForm* AForm, bool AMyProfile) {
            auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(AForm);
            Lines << QStringLiteral("detail '%1'%2")
                         .arg(list ? list->EditGUIDFieldValue : QStringLiteral("?"),
                              AMyProfile ? QStringLiteral(" profile") : QString());
        };
        r.ForgetTemplateDetail = [this] { Lines << QStringLiteral("forget"); };
        r.ShowAddNewRecordPanel = [this](T_FrmBaseTemplateForm*, const TRecordOptions& AOptions) {
            Lines << QStringLiteral("add");
            Options = AOptions;
        };
    }
    ~TListRouteRecorder() { ListScreenRoutes() = FSaved; }
    TListRouteRecorder(const TListRouteRecorder&) = delete;
    TListRouteRecorder& operator=(const TListRouteRecorder&) = delete;

    QStringList Lines;
    TRecordOptions Options;

private:
    TListScreenRoutes FSaved;
};

} // namespace kv::test
