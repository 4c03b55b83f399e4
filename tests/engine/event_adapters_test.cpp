// Event adapters: their definition and its refusals, the adapter every
// described event type has, and the scripter's event-support switch.

#include "engine/engine_errors.h"
#include "engine/event_adapters.h"
#include "engine/event_dispatcher.h"
#include "engine/scripter.h"
#include "platform/rtl/event_receiver.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Serves as a second code pointer, distinct from the receiver code of the event type, so that a
// replaced method pointer can be told from the initial one.
void OtherCode() {}

// Fills in just the name and type. The name matters because the lookup error quotes it, as in
// 'OnClick'.
TPropertyInfo EventProperty(const TTypeInfo* type) {
    TPropertyInfo p;
    p.FName = QStringLiteral("OnClick");
    p.FType = type;
    return p;
}

// Returns an empty string when the action throws nothing, which matches none of the expected
// texts, so a missing refusal shows up as a mismatch. Exceptions of other classes pass through and
// fail the test.
QString FatalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EsxScripterFatal& e) {
        return e.Message();
    }
    return QString();
}

TEST(EventAdapters, DefinitionsAndTheirRefusals) {
    TsxEventAdapters adapters;
    const TTypeInfo* notify = TypeOf<TNotifyEvent>();
    const TClass dispatcher = TsxEventDispatcher::StaticClass();
    const TMethodCode code = notify->Signature->ReceiverCode;
    const struct {
        const TTypeInfo* Type;
        TClass Class;
        TMethodCode Code;
        const char* Expected;
    } refusals[] = {
        {nullptr, dispatcher, code, "Invalid procedure type information on DefineEventAdapter"},
        {TypeOf<int>(), dispatcher, code, "Invalid procedure type information on DefineEventAdapter"},
        {notify, nullptr, code, "Invalid class reference on DefineEventAdapter"},
        // Bindings make instances of the class in a collection of dispatchers.
        {notify, TComponent::StaticClass(), code, "Invalid class reference on DefineEventAdapter"},
        {notify, dispatcher, nullptr, "Invalid method pointer on DefineEventAdapter"},
    };
    // Each row spoils one argument and keeps the others valid, so the message shows which check
    // refused it.
    for (const auto& r : refusals)
        EXPECT_EQ(FatalOf([&] { adapters.DefineEventAdapter(r.Type, r.Class, r.Code, true); }),
                  QString::fromLatin1(r.Expected));
    // A refused definition must leave the list untouched; the counts below rely on starting from
    // zero.
    EXPECT_EQ(adapters.Count(), 0);

    // With the check a type's adapter is updated, without it a second one
    // is added, and the latest is the one bindings use.
    TsxEventAdapter* first = adapters.DefineEventAdapter(notify, dispatcher, code, true);
    // With the check on, the existing adapter object is returned and its code is overwritten in
    // place, so pointers already held to it see the new code.
    EXPECT_EQ(adapters.DefineEventAdapter(notify, dispatcher, &OtherCode, true), first);
    EXPECT_EQ(first->MethodCode(), &OtherCode);
    TsxEventAdapter* second = adapters.DefineEventAdapter(notify, dispatcher, code, false);
    EXPECT_EQ(adapters.Count(), 2);
    // Two adapters now share one type, and the lookups differ: FindAdapter returns the earlier
    // one, AdapterByPropInfo the later one.
    EXPECT_EQ(adapters.FindAdapter(notify), first);
    const TPropertyInfo onClick = EventProperty(notify);
    EXPECT_EQ(adapters.AdapterByPropInfo(&onClick), second);

    EXPECT_EQ(FatalOf([&] { adapters.AdapterByPropInfo(nullptr); }),
              QStringLiteral("Invalid property (event) information or property is not published"));
    // An integer property is a valid record but has no adapter, so it reaches a different error
    // from the null case above.
    const TPropertyInfo count = EventProperty(TypeOf<int>());
    EXPECT_EQ(FatalOf([&] { adapters.AdapterByPropInfo(&count); }),
              QStringLiteral("Event adapter not defined for 'OnClick' property (Integer)"));
}

TEST(EventAdapters, EveryDescribedEventTypeHasItsGeneratedAdapter) {
    const std::vector<const TTypeInfo*> types = EventTypes();
    // Guards against an empty list, with which the loop below would pass without checking
    // anything.
    ASSERT_NE(std::find(types.begin(), types.end(), TypeOf<TNotifyEvent>()), types.end());
    for (const TTypeInfo* type : types) {
        // This is the shared registry, not a local one as in the test above, so its adapters must
        // already be defined here.
        TsxEventAdapter* adapter = EventAdapters().FindAdapter(type);
        ASSERT_NE(adapter, nullptr) << type->Name.toStdString();
        EXPECT_EQ(adapter->MethodCode(), type->Signature->ReceiverCode);
        EXPECT_EQ(adapter->DispatcherClass(), TsxEventDispatcher::StaticClass());
    }
}

TEST(EventAdapters, EventSupportSwitchesTheMethodKindAndTheTranslation) {
    TsxCustomScripter s;
    const TTypeKinds method = TypeKindBit(TTypeKind::tkMethod);
    EXPECT_TRUE(s.EventSupport());
    EXPECT_EQ(s.TypeInfoFilter, 0x53EFEu | method);
    // Copies of both handlers are kept so that the ones installed after switching off and on can
    // be compared with them.
    const TTranslateMethodGetterProc getter = s.OnTranslateMethodGetter;
    const TTranslateMethodSetterProc setter = s.OnTranslateMethodSetter;
    EXPECT_TRUE(getter.Assigned() && setter.Assigned());
    EXPECT_EQ(s.EventSetMode, esReplaceEvent);
    EXPECT_EQ(s.EventUnsetMode, euReplaceNil);

    s.SetEventSupport(false);
    // Switching off removes just the method bit and leaves the rest of the filter as it was.
    EXPECT_EQ(s.TypeInfoFilter, 0x53EFEu);
    EXPECT_FALSE(s.OnTranslateMethodGetter.Assigned() || s.OnTranslateMethodSetter.Assigned());
    s.SetEventSupport(true);
    // The repeated call checks that enabling twice gives the same state as enabling once; a toggle
    // would end up switched off.
    s.SetEventSupport(true);
    EXPECT_EQ(s.TypeInfoFilter, 0x53EFEu | method);
    EXPECT_EQ(s.OnTranslateMethodGetter, getter);
    EXPECT_EQ(s.OnTranslateMethodSetter, setter);
}

} // namespace
