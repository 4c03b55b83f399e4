#include "cloud/rz_mes.h"

#include "cloud/main_thread.h"

#include <QtGlobal>
#include <mutex>

namespace kv {

namespace {

std::mutex gLock;
TMessagePresenter gPresenter;

} // namespace

TMessagePresenter SetRzMesPresenter(TMessagePresenter presenter) {
    std::lock_guard<std::mutex> hold(gLock);
    std::swap(gPresenter, presenter);
    return presenter;
}

void RzMes(const QString& text) {
    TMessagePresenter presenter;
    {
        std::lock_guard<std::mutex> hold(gLock);
        presenter = gPresenter;
    }
    RunOnMainThread([&] {
        if (presenter)
            presenter(text);
        else
            qWarning("%s", qPrintable(text));
    });
}

} // namespace kv
