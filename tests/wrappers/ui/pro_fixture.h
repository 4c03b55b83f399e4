#pragma once
// A form to put Pro controls on, freed after each test.

#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kv::test {

struct ProForm : ::testing::Test {
    std::unique_ptr<TForm, void (*)(TForm*)> Form{TCommonCustomForm::Create<TForm>(nullptr),
                                                  [](TForm* f) { TObject::Free(f); }};
    template <class T> T* Make(TFmxObject* parent = nullptr) {
        auto* c = new T(Form.get());
        c->SetParent(parent ? parent : Form.get());
        return c;
    }
};

// Runs the event loop until done holds or ms pass; whether it held.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

} // namespace kv::test
