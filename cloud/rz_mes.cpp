/*
 * Delivers a text to the context's presenter, copied before the hop to the main thread; without a
 * presenter the text is logged as a warning.
 */
#include "cloud/rz_mes.h"

#include "cloud/main_thread.h"

#include <QtGlobal>

namespace kv {

TMessagePresenter SetRzMesPresenter(TMessagePresenter presenter) {
    return CloudContext().Ports().SetPresenter(std::move(presenter));
}

void RzMes(const QString& text) {
    const TMessagePresenter presenter = CloudContext().Ports().Presenter();
    RunOnMainThread([&] {
        if (presenter)
            presenter(text);
        else
            qWarning("%s", qPrintable(text));
    });
}

} // namespace kv
