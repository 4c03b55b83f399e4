/*
 * Exercises the ownership tree of components: who frees whom, which names are allowed, who is told
 * of insertions and removals, and how states spread to children. TRecorder is the probe: it keeps
 * the notifications it hears in FHeard, counts calls of Loaded, and writes a line to the shared
 * gLog when destroyed. The tests build small trees, some on the heap and some on the stack, change
 * them and compare these records in order.
 */
#include "platform/rtl/component.h"

#include <gtest/gtest.h>
#include <vector>

using namespace kv;

namespace {
// Lives outside the recorders because their last line is written as they are destroyed. Every
// recorder adds to it, so a test that reads it has to clear it first.
std::vector<QString> gLog;

// Records what it is told and when it is destroyed.
class TRecorder : public TComponent {
    KV_OBJECT(TRecorder, TComponent)
public:
    // The base constructor joins the owner before SetName runs, so the other components hear of a
    // newcomer that has no name yet.
    explicit TRecorder(TComponent* owner, const QString& name = QString()) : TComponent(owner) {
        if (!name.isEmpty()) SetName(name);
    }
    ~TRecorder() override { gLog.push_back("free " + Name()); }
    // Name, state and class are turned into text at once, because the component may be freed
    // before the test looks at the log.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        FHeard.push_back(QStringLiteral("%1 %2%3 %4")
                             .arg(op == opInsert ? "insert" : "remove", c->Name(),
                                  c->HasState(csDestroying) ? " (destroying)" : "", c->ClassName()));
    }
    void Loaded() override {
        TComponent::Loaded();
        ++FLoadedCalls;
    }
    std::vector<QString> FHeard;
    int FLoadedCalls = 0;
};

// Its only purpose is a class name of its own. An entry saying TSpecial proves that the message
// went out before destruction had reduced the object to its base class.
class TSpecial : public TRecorder {
    KV_OBJECT(TSpecial, TRecorder)
public:
    explicit TSpecial(TComponent* owner) : TRecorder(owner) {}
};

// An exception of another type is not caught here and fails the test by itself; the message must
// match in full.
void ExpectComponentError(const std::function<void()>& op, const QString& message) {
    try {
        op();
        ADD_FAILURE() << "no error, expected " << message.toStdString();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}
} // namespace

TEST(Component, OwnerFreesChildrenLastFirst) {
    gLog.clear();
    // Compared as a difference, so objects that exist before the test do not disturb the count.
    const std::size_t liveBefore = LiveObjectCount();
    auto* owner = new TRecorder(nullptr, "Owner");
    auto* a = new TRecorder(owner, "A");
    new TRecorder(owner, "B");
    new TRecorder(a, "A1");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("b")->Name(), QString("B"));
    EXPECT_EQ(owner->FindComponent("A1"), nullptr); // only direct children
    EXPECT_EQ(owner->FindComponent(""), nullptr);
    EXPECT_EQ(a->Owner(), owner);
    EXPECT_THROW(owner->Components(2), EListError);

    TObject::Free(owner);
    // The destructor body of a recorder runs before its base class frees the children, so an owner
    // is logged ahead of them: Owner before B and A, and A before A1.
    EXPECT_EQ(gLog, (std::vector<QString>{"free Owner", "free B", "free A", "free A1"}));
    EXPECT_EQ(LiveObjectCount(), liveBefore);
}

TEST(Component, NamesAreIdentifiersUniqueInTheOwner) {
    // Declared ahead of its children on purpose. Locals are destroyed in reverse order, so the
    // children leave first; otherwise the owner would free objects that live on the stack.
    TComponent owner(nullptr);
    TRecorder first(&owner, "Button1");
    TRecorder second(&owner);

    for (const char* bad : {"1abc", "a b", "a.b", "-"})
        ExpectComponentError([&] { second.SetName(bad); },
                             QStringLiteral("Component name \"%1\" is not valid").arg(bad));
    // Names are compared without regard to case, so this collides with Button1. A refused name
    // leaves the old one in place, here the empty one.
    ExpectComponentError([&] { second.SetName("BUTTON1"); }, "A component named BUTTON1 already exists");
    EXPECT_TRUE(second.Name().isEmpty());

    first.SetName("BUTTON1"); // a new case of its own name
    EXPECT_EQ(first.Name(), QString("BUTTON1"));
    TRecorder third(&owner); // more unnamed ones are fine
    second.SetName("Edit1");

    // Joining an owner that already has the name is refused too.
    TRecorder outsider(nullptr, "edit1");
    ExpectComponentError([&] { owner.InsertComponent(&outsider); }, "A component named edit1 already exists");
    EXPECT_EQ(outsider.Owner(), nullptr);
    TRecorder lonely(nullptr, "edit1"); // without owner names may repeat
    EXPECT_EQ(lonely.GetNamePath(), QString("edit1"));
}

TEST(Component, NotificationsOfInsertRemoveAndDestruction) {
    auto* form = new TRecorder(nullptr, "Form");
    auto* watcher = new TRecorder(form, "Watcher");
    // Inserted from its constructor: told, though the newcomer is not yet whole.
    delete new TRecorder(form);
    EXPECT_EQ(watcher->FHeard.size(), 2u);
    watcher->FHeard.clear();

    // Leaving the owner alive, and being destroyed, are both removals.
    auto* button = new TRecorder(nullptr, "Button");
    form->InsertComponent(button);
    form->RemoveComponent(button);
    EXPECT_EQ(button->Owner(), nullptr);
    form->InsertComponent(button);
    TObject::Free(button);
    EXPECT_EQ(watcher->FHeard, (std::vector<QString>{"insert Button TRecorder", "remove Button TRecorder",
                                                    "insert Button TRecorder",
                                                    "remove Button (destroying) TRecorder"}));

    // Across owners only free notification tells; the partner sees the
    // destroyed component's own class.
    TRecorder other(nullptr, "Other");
    auto* special = new TSpecial(form);
    special->SetName("Special");
    special->FreeNotification(&other);
    auto* quiet = new TRecorder(form, "Quiet");
    quiet->FreeNotification(&other);
    quiet->RemoveFreeNotification(&other);
    // The link of this one was withdrawn again, so freeing it adds nothing to the log of other,
    // which ends up with the line for Special alone.
    TObject::Free(quiet);
    TObject::Free(special);
    EXPECT_EQ(other.FHeard, (std::vector<QString>{"remove Special (destroying) TSpecial"}));

    // A partner also hears that a component left its owner alive, and
    // forgets it.
    auto* leaving = new TRecorder(form, "Leaving");
    leaving->FreeNotification(&other);
    other.FHeard.clear();
    form->RemoveComponent(leaving);
    EXPECT_EQ(other.FHeard, (std::vector<QString>{"remove Leaving TRecorder"}));
    TObject::Free(leaving);
    EXPECT_EQ(other.FHeard.size(), 1u);

    // The link goes both ways: freeing the partner first leaves nothing dangling.
    auto* partner = new TRecorder(nullptr, "Partner");
    watcher->FreeNotification(partner);
    TObject::Free(partner);
    EXPECT_EQ(watcher->FHeard.back(), QString("remove Partner (destroying) TRecorder"));
    // This frees the watcher too. Had its link to the partner stayed, it would now notify an
    // object that no longer exists.
    TObject::Free(form);
    EXPECT_EQ(other.FHeard.size(), 1u);
}

TEST(Component, StatesOwnershipMovesAndVirtualConstruction) {
    TRecorder owner(nullptr, "Owner");
    auto* child = new TRecorder(&owner, "Child");
    // Two states are set so that the test can tell that Loaded clears csLoading and leaves
    // csReading alone.
    owner.IncludeState(csLoading | csReading);
    owner.Loaded();
    EXPECT_FALSE(owner.HasState(csLoading));
    EXPECT_TRUE(owner.HasState(csReading));
    EXPECT_EQ(owner.FLoadedCalls, 1);

    owner.SetDesigning(true);
    EXPECT_TRUE(child->HasState(csDesigning));
    // Only marks the owner and its children and frees nothing, which is why child can still be
    // moved below.
    owner.Destroying();
    EXPECT_TRUE(child->HasState(csDestroying));

    // A component has a single owner: inserting it elsewhere moves it.
    TRecorder second(nullptr, "Second");
    second.InsertComponent(child);
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(child->Owner(), &second);

    // The class is chosen at run time. child already holds index 0 in second, so the new component
    // gets 1 until it is moved to the front.
    TComponent* made = CreateComponent(TSpecial::StaticClass(), &second);
    EXPECT_EQ(made->ClassType(), TSpecial::StaticClass());
    EXPECT_EQ(made->ComponentIndex(), 1);
    made->SetComponentIndex(0);
    EXPECT_EQ(second.Components(0), made);
    // TPersistent is an ancestor of TComponent and no component itself, so it cannot be created
    // this way.
    EXPECT_THROW(CreateComponent(TPersistent::StaticClass(), nullptr), EComponentError);
}
