#pragma once
// Small list screens for the open-form host's tests (the client's own list
// screens are not built yet): each records what the host did to it and,
// once shown, runs the test's step from inside its own modal loop, as a
// user's click would, and then closes.

#include "cloud/forms/template_screen.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/label.h"

#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace kv::test {

class TTestScreen : public TTemplateScreen {
    KV_OBJECT(TTestScreen, TTemplateScreen)
public:
    explicit TTestScreen(TComponent* AOwner) : TTemplateScreen(AOwner, 0) {
        LblBrowse = new TLabel(this);
        LblBrowse->SetParent(this);
        LblProjectName = new TLabel(this);
        LblProjectName->SetParent(this);
        OnShow = TNotifyEvent::Bind<&TTestScreen::Shown>(this);
    }
    ~TTestScreen() override { ++Freed; }

    void SetupTemplate(TFormTemplate ATemplate) override {
        Steps << QStringLiteral("SetupTemplate %1%2")
                     .arg(ATemplate)
                     .arg(CustomOpenParams ? " with params" : "");
    }
    void SetFormOptions() override { Steps << QStringLiteral("SetFormOptions"); }
    void LoadFormOnStyle(TFormDisplayType ADisplayType) override {
        Steps << QStringLiteral("LoadFormOnStyle %1").arg(ADisplayType);
        if (!FailLoading.isEmpty()) throw Exception(FailLoading);
    }
    // A user's step on the shown screen, from its modal loop, then the
    // screen closes.
    void Shown(TObject*) {
        QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(Alive)] {
            if (alive.expired()) return;
            if (Step) Step(this);
            Close();
        });
    }

    QStringList Steps;
    QString FailLoading;
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
    const int Serial = ++Made;
    static inline int Made = 0;
    std::function<void(TTestScreen*)> Step;
    static inline int Freed = 0;
};

// The list screens' class names, which tell a list screen from other forms.
#define KV_TEST_SCREEN(Name)                                                                                 \
    class Name : public TTestScreen {                                                                        \
        KV_OBJECT(Name, TTestScreen)                                                                         \
    public:                                                                                                  \
        using TTestScreen::TTestScreen;                                                                      \
    };
KV_TEST_SCREEN(TFrmProduct)
KV_TEST_SCREEN(TFrmCustomer)
KV_TEST_SCREEN(TFrmTask)
KV_TEST_SCREEN(TFrmBaseCustom)
#undef KV_TEST_SCREEN

} // namespace kv::test
