#pragma once
// A form to put Pro controls on, freed after each test.

#include "platform/ui/form.h"
#include "tests/support/spin_until.h"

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

} // namespace kv::test
