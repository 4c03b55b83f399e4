/*
 * Checks who hears a lifecycle event, in what order, and what happens when a handler throws or
 * changes the registrations during a broadcast. Each test makes listeners, registers their
 * handlers and broadcasts. Every listener appends its name and the event number to one shared
 * journal, which is then compared. Registrations live outside the fixture, so they are taken back
 * before the listeners are destroyed.
 */
#include "platform/base/lifecycle.h"

#include "log_fixture.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace kv;

namespace {

// A handler object that records what it hears and can act while it hears it.
struct TListener {
    QString Name;
    // Points to the fixture's journal and is not owned. It must be set before the first event,
    // because Handle uses it unchecked.
    std::vector<QString>* Journal = nullptr;
    std::function<void(TAppLifecycleEvent)> Action;

    void Handle(TAppLifecycleEvent Event) {
        // The entry is the name plus the event's number, so alBackground heard by "a" gives "a3".
        // It is written before Action runs, so a listener that throws or removes itself still
        // shows up.
        Journal->push_back(Name + QString::number(Event));
        if (Action) Action(Event);
    }
    // Builds a new handler value on each call. Two of them are equal when object and routine are
    // the same, which is why a fresh one can unregister an earlier one.
    TAppLifecycleHandler Handler() { return TAppLifecycleHandler::Bind<&TListener::Handle>(this); }
};

class Lifecycle : public kv::test::TLogFixture {
protected:
    TListener& Listener(const char* name) {
        // Each listener is allocated on its own: its address stays the same when the vector grows,
        // so returned references and bound handlers remain valid.
        FListeners.push_back(std::make_unique<TListener>());
        TListener& l = *FListeners.back();
        l.Name = QString::fromLatin1(name);
        l.Journal = &FJournal;
        return l;
    }
    void TearDown() override {
        // Runs for every listener, registered or not, since removing an absent handler does
        // nothing.
        for (auto& l : FListeners) UnregisterLifecycleHandler(l->Handler());
        TLogFixture::TearDown();
    }
    std::vector<QString> FJournal;
    std::vector<std::unique_ptr<TListener>> FListeners;
};

using Journal = std::vector<QString>;

} // namespace

TEST_F(Lifecycle, HandlersHearBroadcastsInRegistrationOrderOnce) {
    TListener& a = Listener("a");
    TListener& b = Listener("b");
    RegisterLifecycleHandler(a.Handler());
    RegisterLifecycleHandler(b.Handler());
    RegisterLifecycleHandler(a.Handler());            // equal: stays one entry
    RegisterLifecycleHandler(TAppLifecycleHandler()); // no code: ignored
    BroadcastLifecycleEvent(alBackground);
    EXPECT_EQ(FJournal, (Journal{"a3", "b3"}));

    UnregisterLifecycleHandler(a.Handler());
    UnregisterLifecycleHandler(a.Handler()); // not there: nothing
    // Broadcasts alTerminate, number 5. Only b is still registered, so just "b5" is added.
    TerminateLifeCycle();
    EXPECT_EQ(FJournal, (Journal{"a3", "b3", "b5"}));
}

TEST_F(Lifecycle, SameRoutineOnAnotherObjectIsAnotherHandler) {
    TListener& a = Listener("a");
    TListener& b = Listener("a'");
    RegisterLifecycleHandler(a.Handler());
    RegisterLifecycleHandler(b.Handler());
    BroadcastLifecycleEvent(alStart);
    EXPECT_EQ(FJournal, (Journal{"a0", "a'0"}));
}

TEST_F(Lifecycle, APlatformExceptionIsLoggedAndTheOthersStillHear) {
    OpenAndClear();
    TListener& a = Listener("a");
    TListener& b = Listener("b");
    a.Action = [](TAppLifecycleEvent) { throw EConvertError("form is gone"); };
    RegisterLifecycleHandler(a.Handler());
    RegisterLifecycleHandler(b.Handler());
    // The exception is caught for each handler separately, so b hears the event after a has
    // thrown.
    EXPECT_NO_THROW(BroadcastLifecycleEvent(alTerminate));
    EXPECT_EQ(FJournal, (Journal{"a5", "b5"}));
    EXPECT_TRUE(ReadLog().endsWith("] [ERROR] [Lifecycle] form is gone\r\n")) << ReadLog().toStdString();
}

TEST_F(Lifecycle, AnyOtherThrownObjectEndsTheBroadcast) {
    TListener& a = Listener("a");
    TListener& b = Listener("b");
    a.Action = [](TAppLifecycleEvent) { throw std::runtime_error("not ours"); };
    RegisterLifecycleHandler(a.Handler());
    RegisterLifecycleHandler(b.Handler());
    // std::runtime_error is not a platform exception: it passes through to the caller, and b, next
    // in order, is never called.
    EXPECT_THROW(BroadcastLifecycleEvent(alStart), std::runtime_error);
    EXPECT_EQ(FJournal, (Journal{"a0"}));
}

TEST_F(Lifecycle, ChangesDuringABroadcastCountFromTheNextOne) {
    TListener& a = Listener("a");
    TListener& b = Listener("b");
    TListener& late = Listener("late");
    // a adds late and removes b; b was in the snapshot and still hears this one.
    a.Action = [&](TAppLifecycleEvent) {
        RegisterLifecycleHandler(late.Handler());
        UnregisterLifecycleHandler(b.Handler());
    };
    RegisterLifecycleHandler(a.Handler());
    RegisterLifecycleHandler(b.Handler());
    BroadcastLifecycleEvent(alStart);
    EXPECT_EQ(FJournal, (Journal{"a0", "b0"}));
    // With a no longer changing anything, the second broadcast shows the list the first one left:
    // a, then late, with b gone.
    a.Action = nullptr;
    BroadcastLifecycleEvent(alTerminate);
    EXPECT_EQ(FJournal, (Journal{"a0", "b0", "a5", "late5"}));
}

TEST_F(Lifecycle, AHandlerMayRemoveItself) {
    TListener& a = Listener("a");
    a.Action = [&](TAppLifecycleEvent) { UnregisterLifecycleHandler(a.Handler()); };
    RegisterLifecycleHandler(a.Handler());
    BroadcastLifecycleEvent(alStart);
    BroadcastLifecycleEvent(alStart);
    EXPECT_EQ(FJournal, (Journal{"a0"}));
}

TEST_F(Lifecycle, InitLogsEvenWithoutHandlersAndAnEmptyBroadcastLogsNothing) {
    OpenAndClear();
    BroadcastLifecycleEvent(alTerminate);
    EXPECT_EQ(ReadLog(), QByteArray());
    // The log line comes from InitLifeCycle itself, not from the broadcast, which stays silent
    // when nobody is registered.
    InitLifeCycle();
    EXPECT_TRUE(ReadLog().endsWith("] [INFO] [Lifecycle] InitLifeCycle\r\n")) << ReadLog().toStdString();

    TListener& a = Listener("a");
    RegisterLifecycleHandler(a.Handler());
    // With a handler present it also broadcasts alStart, number 0.
    InitLifeCycle();
    EXPECT_EQ(FJournal, (Journal{"a0"}));
}
