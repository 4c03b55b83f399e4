// What the reflection layer generates for a described event type: a handler
// that hands firings to a receiver as values and writes by-reference
// arguments back, and a caller of any handler of the type with values.

#include "platform/rtl/event_receiver.h"
#include "platform/rtl/reflection_builder.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
using TTestKeyEvent = Event<bool(TObject* Sender, int& Key, const QString& Text)>;
}

namespace kv {
// The names follow the order of the parameters in the signature, one for each.
KV_REFLECT_EVENT(TTestKeyEvent, "Sender", "Key", "Text")
}

namespace {

class TRecordingReceiver : public TObject, public TEventReceiver {
public:
    // The arguments are copied before Key is raised, so FArgs keeps the 41 that came in while 42
    // travels back to the caller. Writing to args[1] requires an event with at least two
    // arguments.
    void ReceiveEvent(const TTypeInfo* eventType, std::span<Variant> args, Variant& result) override {
        FType = eventType;
        FArgs.assign(args.begin(), args.end());
        args[1] = Variant(args[1].AsInteger() + 1);
        result = Variant(true);
    }
    const TTypeInfo* FType = nullptr;
    std::vector<Variant> FArgs;
};

TEST(EventReceiver, TheGeneratedHandlerHandsFiringsToItsReceiver) {
    const TTypeInfo* type = TypeOf<TTestKeyEvent>();
    ASSERT_EQ(type->Kind, TTypeKind::tkMethod);
    const std::vector<const TTypeInfo*> types = EventTypes();
    EXPECT_NE(std::find(types.begin(), types.end(), type), types.end());
    // TNotifyEvent is not described here, so the list holds more than the types of this test.
    EXPECT_NE(std::find(types.begin(), types.end(), TypeOf<TNotifyEvent>()), types.end());

    TRecordingReceiver receiver;
    TObject sender;
    // A void pointer keeps no type, and with two base classes the address of each part can differ.
    // The receiver is therefore turned into a TObject pointer first.
    TTestKeyEvent event = TTestKeyEvent::FromMethod(
        TMethod{type->Signature->ReceiverCode, static_cast<void*>(static_cast<TObject*>(&receiver))});
    int key = 41;
    EXPECT_TRUE(event(&sender, key, QStringLiteral("x")));
    EXPECT_EQ(key, 42);
    EXPECT_EQ(receiver.FType, type);
    ASSERT_EQ(receiver.FArgs.size(), 3u);
    EXPECT_EQ(VariantToObject(receiver.FArgs[0]), &sender);
    EXPECT_EQ(receiver.FArgs[1].AsInteger(), 41);
    EXPECT_EQ(receiver.FArgs[2].AsString(), QStringLiteral("x"));
}

bool Handler(TObject*, int& key, const QString& text) {
    key *= 2;
    return text == QLatin1String("yes");
}

TEST(EventReceiver, AnyHandlerOfTheTypeIsCalledWithValues) {
    const TMethodSignature* signature = TypeOf<TTestKeyEvent>()->Signature;
    const TTestKeyEvent handler(&Handler);
    // The values double as output: Key goes in as 5, the handler doubles it, and 10 is found in
    // the same place afterwards. The sender may be null because the handler ignores it.
    std::vector<Variant> args{ObjectToVariant(nullptr), Variant(5), Variant(QStringLiteral("yes"))};
    EXPECT_TRUE(signature->Invoke(handler.Method(), args).AsBoolean());
    EXPECT_EQ(args[1].AsInteger(), 10);
    // One value for three parameters must end in an exception, not in a read past the end of the
    // list.
    std::vector<Variant> tooFew{Variant(1)};
    EXPECT_THROW(signature->Invoke(handler.Method(), tooFew), EArgumentException);
}

} // namespace
