/*
 * Exercises the class registry: how entries and their members are added, replaced, found, copied
 * to descendants and removed. Tests build entries in the fixture's TsxClasses, either from host
 * classes, which brings in their ancestors, or as script-only entries linked by name. They then
 * change one entry and look at the others. Accessors installed by the registry are run on one
 * shared virtual machine, while a fake host supplies the library name, the default instances and
 * the deferral switch. Ancestors must be registered before a script entry links to them.
 */
#include "engine/class_registry.h"
#include "engine/virtual_machine.h"
#include "engine/class_registry_objects.h"
#include "engine/engine_errors.h"
#include "engine/internal_object.h"
#include "platform/rtl/reflection_builder.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// ------------------------------------------------------------ fixture

class TRegBase : public TObject {
    KV_OBJECT(TRegBase, TObject)
};
// TObject, TRegBase, TRegChild and TRegGrandChild form one chain, so defining the lowest class in
// an empty registry creates four entries.
class TRegChild : public TRegBase {
    KV_OBJECT(TRegChild, TRegBase)
};
class TRegGrandChild : public TRegChild {
    KV_OBJECT(TRegGrandChild, TRegChild)
};
// SetUp names this class as the library base. Entries for it and its descendants receive no
// members from their ancestors, although they descend from TRegBase like the others.
class TRegLibraryBase : public TRegBase {
    KV_OBJECT(TRegLibraryBase, TRegBase)
public:
    // Drops the first letter of the class name: an instance of TRegLibrary is called "RegLibrary",
    // the name the default instance test expects.
    static QString LibraryNameOf(const TObject* o) { return o->ClassName().mid(1); }
};
class TRegLibrary : public TRegLibraryBase {
    KV_OBJECT(TRegLibrary, TRegLibraryBase)
};
// Descends from TsxInternalObject and not from TRegBase, so the propagation test has to link it
// under TRegBase by hand.
class TRegInternal : public TsxInternalObject {
    KV_OBJECT(TRegInternal, TsxInternalObject)
};

enum TRegAlign { alNone, alTop, alBottom };
KV_REFLECT_ENUM(TRegAlign, "alNone", "alTop", "alBottom")
enum TRegTruthy { tyFalse, tyMaybe, tyTrue };
// The registered names are these strings and not the C++ identifiers. "False" and "true" differ in
// letter case, yet both are passed over when constants are made, which leaves only "maybe" with
// its ordinal 1.
KV_REFLECT_ENUM(TRegTruthy, "False", "maybe", "true")

// Getters and setters run on a machine of their own, outside any script.
TsxVirtualMachine& Machine() {
    // Created on first use and shared by the tests that call accessors. It is never deleted, so no
    // destructor runs for it at program exit.
    static TsxVirtualMachine* machine = new TsxVirtualMachine();
    return *machine;
}

// Goes through the installed getter instead of the property's stored value, so a check on the
// result also covers the routine and the data pointer bound to it.
Variant Read(const TsxProperty* p) { return Machine().CallHostRoutine(p->Getter(), nullptr, nullptr, {}); }
void Write(const TsxProperty* p, const Variant& v) {
    Machine().CallHostRoutine(p->Setter(), nullptr, nullptr, {v}, {}, true);
}

// Routine references with recognisable halves.
void Noop(TsxVirtualMachine&, void*) {}
void Other(TsxVirtualMachine&, void*) {}
// Two functions and two addresses make kProc1 and kProc2 differ in both halves. A comparison
// therefore notices when only the code or only the data was carried over.
int gData1, gData2;
const TMachineProc kProc1{&Noop, &gData1};
const TMachineProc kProc2{&Other, &gData2};

// A host that answers the registry's questions from fields.
class FakeHost : public TsxRegistryHost {
public:
    // The overrides read these fields at the moment of the call, so a test can change the host's
    // answer between two registrations by assigning a field. FInstances is borrowed and must be
    // reset before the list it points to goes away.
    QString FLibrary;
    bool FDefer = false;
    const TsxObjects* FInstances = nullptr;
    int FPublishedCalls = 0;
    QString LibraryNameUnderRegistration() const override { return FLibrary; }
    bool DeferObjectResolution() const override { return FDefer; }
    const TsxObjects* DefaultInstances() const override { return FInstances; }
    void AddPublishedProperties(TsxClass&) override { ++FPublishedCalls; }
};

int gScripter, gOtherScripter;
// The address of an int, cast to a scripter pointer. It gives the registry a distinct identity to
// store and compare; nothing may follow the pointer, as no scripter object lies behind it.
TsxCustomScripter* const kScripter = reinterpret_cast<TsxCustomScripter*>(&gScripter);

class ClassRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // This setting is shared by the whole process and not held by the registry under test. It
        // is made before each test body, and TearDown clears it so that it does not reach tests
        // outside this fixture.
        SetScripterLibraryClass({TRegLibraryBase::StaticClass(), &TRegLibraryBase::LibraryNameOf});
    }
    void TearDown() override {
        SetScripterLibraryClass({});
    }

    // An entry bound to a host class and linked to its ancestor's entry.
    TsxClass* Entry(TClass cls, const QString& name = QString()) {
        // Missing ancestors get entries as well, and a class already defined under the name gives
        // back its existing entry. An empty name stands for the class's own name.
        return FClasses.DefinePublishedClass(cls, name);
    }
    // A script-only entry (no host class).
    TsxClass* ScriptEntry(const QString& name, const QString& ancestor = QString()) {
        // The name is set before linking, because the ancestor is looked up by name and a class
        // must be able to recognise itself. Linking copies the members the ancestor has at that
        // moment.
        TsxClass* c = FClasses.Add();
        c->SetName(name);
        if (!ancestor.isEmpty()) c->LinkAncestor(ancestor);
        return c;
    }

    // FHost is declared first because FClasses keeps its address. Members are destroyed in reverse
    // order, so the host is still there while the registry is torn down.
    FakeHost FHost;
    TsxClasses FClasses{kScripter, &FHost};
};

// Adds filler members so lookups run on the name table rather than a scan.
void Fill(TsxClass* c, int count) {
    // Methods and properties have separate lists, so both can use the same name. On a class that
    // was empty before, Filler7 gets index 7 in each list.
    for (int i = 0; i < count; ++i) {
        c->AddProc(QStringLiteral("Filler%1").arg(i), nullptr, 0, tkNone, kProc1);
        c->AddProp(QStringLiteral("Filler%1").arg(i), tkInteger, kProc1, {});
    }
}

} // namespace

// ------------------------------------------------------------ add, set, shadow

TEST_F(ClassRegistry, AddAppendsSetReplacesAndTheLatestShadows) {
    // The same steps run on a short list and on one with twenty extra members, so both ways of
    // looking up a name must agree on shadowing and removal.
    for (int fillers : {0, 20}) {
        SCOPED_TRACE(fillers);
        TsxClass* c = ScriptEntry(QStringLiteral("TShadow%1").arg(fillers));
        Fill(c, fillers);
        const int base = c->Properties().Count();

        TsxProperty* first = c->AddProp("Size", tkInteger, kProc1, {});
        // Adding never replaces: the two names differ only in letter case, yet both properties
        // stay in the list and the later one answers lookups.
        TsxProperty* second = c->AddProp("SIZE", tkFloat, kProc2, {});
        EXPECT_EQ(c->Properties().Count(), base + 2);
        EXPECT_EQ(c->PropertyByName("size"), second);
        EXPECT_EQ(c->SetProp("Size", tkString, kProc1, kProc1), second); // replaces the latest
        EXPECT_EQ(second->DataType(), tkString);
        EXPECT_EQ(c->Properties().Count(), base + 2);
        // Removal takes the latest match first. That uncovers the first property again, still at
        // the index it was given, and a second removal leaves the name unknown.
        c->RemoveProperty("size");
        EXPECT_EQ(c->PropertyByName("Size"), first);
        EXPECT_EQ(first->Index(), base);
        c->RemoveProperty("Size");
        c->RemoveProperty("Size"); // none left: no error
        EXPECT_EQ(c->PropertyByName("Size"), nullptr);

        TsxMethod* m1 = c->AddProc("Run", nullptr, 1, tkNone, kProc1);
        TsxMethod* m2 = c->AddProc("run", nullptr, 2, tkNone, kProc2);
        EXPECT_EQ(c->MethodByName("RUN"), m2);
        // Setting changes only the shadowing method, in place: m2 goes from 2 arguments to 3,
        // while m1 below it keeps its 1.
        EXPECT_EQ(c->SetProc("Run", nullptr, 3, tkInteger, kProc1), m2);
        EXPECT_EQ(m2->ArgCount(), 3);
        EXPECT_EQ(m1->ArgCount(), 1);
        EXPECT_EQ(c->ClassMethodByName("Run"), nullptr);
        // A class method and an ordinary method may share a name. The class lookup passes over the
        // later ordinary one and still finds cm, whereas the plain lookup returns whichever was
        // added last.
        TsxMethod* cm = c->AddProc("Make", nullptr, 0, tkClass, kProc1, nullptr, true);
        c->AddProc("Make", nullptr, 0, tkClass, kProc1);
        EXPECT_EQ(c->ClassMethodByName("make"), cm);
        EXPECT_NE(c->MethodByName("make"), cm);

        TsxProperty* cp = c->AddProp("Count", tkInteger, kProc1, {}, nullptr, true);
        c->AddProp("Count", tkInteger, kProc1, {});
        EXPECT_EQ(c->ClassPropertyByName("COUNT"), cp);
    }
}

TEST_F(ClassRegistry, ClassesAreFoundFirstToLastIgnoringCase) {
    TsxClass* foo = Entry(TRegChild::StaticClass());
    EXPECT_EQ(FClasses.ClassByName("tregchild"), foo);
    // Defining the class again under another letter case reuses the entry.
    EXPECT_EQ(Entry(TRegChild::StaticClass(), "TREGCHILD"), foo);
    TsxClass* dup = FClasses.Add();
    dup->SetName("TRegChild");
    // Classes work the other way round from members: the first entry wins, so the duplicate stays
    // hidden until foo is deleted.
    EXPECT_EQ(FClasses.ClassByName("TRegChild"), foo);
    // Defining TRegChild adds its own entry at 0, then TRegBase at 1 and TObject at 2.
    EXPECT_EQ(FClasses.IndexOf("TRegBase"), 1);
    EXPECT_EQ(FClasses.IndexOf("Missing"), -1);
    for (int i = 0; i < 20; ++i) ScriptEntry(QStringLiteral("TFill%1").arg(i));
    EXPECT_EQ(FClasses.ClassByName("tregchild"), foo);
    EXPECT_EQ(FClasses.IndexOf("tfill19"), FClasses.Count() - 1);
    // Deleting an entry takes it out of the registry and its name lookup, so the next entry of
    // that name answers instead of a dead pointer.
    delete foo;
    EXPECT_EQ(FClasses.ClassByName("TRegChild"), dup);
}

TEST_F(ClassRegistry, PublishedDefinitionOrdersEntriesAndLinksAncestors) {
    // An entry is placed before those of its ancestors, so the list runs from descendant to
    // TObject. Each new entry asks the host once for its published properties, which makes four
    // calls, and the nesting level must be back at 0 once the outer definition returns.
    TsxClass* grand = Entry(TRegGrandChild::StaticClass());
    ASSERT_EQ(FClasses.Count(), 4);
    const char* order[] = {"TRegGrandChild", "TRegChild", "TRegBase", "TObject"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FClasses.Items(i)->Name(), QString::fromLatin1(order[i]));
    EXPECT_EQ(grand->Ancestor(), FClasses.Items(1));
    EXPECT_EQ(grand->AncestorName(), QStringLiteral("TRegChild"));
    EXPECT_EQ(FClasses.Items(3)->Ancestor(), nullptr);
    EXPECT_EQ(FHost.FPublishedCalls, 4);
    EXPECT_EQ(FClasses.RegLevel(), 0);

    // An alias entry: the class under its own name too, the alias its descendant.
    TsxClass* alias = Entry(TRegBase::StaticClass(), "MyBase");
    // Both entries refer to the same host class. The alias hangs below the entry with the class's
    // own name, and since that one already existed the count rises only from 4 to 5.
    EXPECT_EQ(alias->Ancestor(), FClasses.ClassByName("TRegBase"));
    EXPECT_EQ(alias->ClassRef(), TRegBase::StaticClass());
    EXPECT_EQ(FClasses.Count(), 5);
    EXPECT_EQ(Entry(TRegBase::StaticClass(), "mybase"), alias); // loaded: unchanged

    // CastFromString walks the ancestors.
    EXPECT_EQ(grand->CastFromString("tregbase"), FClasses.ClassByName("TRegBase"));
    EXPECT_EQ(grand->CastFromString("TForm"), nullptr);
    EXPECT_EQ(grand->CastFromString("TRegGrandChild"), grand);
}

// ------------------------------------------------------------ propagation

TEST_F(ClassRegistry, MembersAddedLaterPassDownToDescendantsThatLackThem) {
    // One row per way of adding a member. add performs the call on a given entry and has asks the
    // matching list, so the same inheritance checks run for all four.
    struct Op {
        const char* what;
        std::function<void(TsxClass*, const QString&)> add;
        std::function<bool(const TsxClass*, const QString&)> has;
    };
    auto hasProp = [](const TsxClass* c, const QString& n) { return c->PropertyByName(n) != nullptr; };
    auto hasProc = [](const TsxClass* c, const QString& n) { return c->MethodByName(n) != nullptr; };
    const Op ops[] = {
        {"AddProp", [](TsxClass* c, const QString& n) { c->AddProp(n, tkInteger, kProc1, {}); }, hasProp},
        {"SetProp", [](TsxClass* c, const QString& n) { c->SetProp(n, tkInteger, kProc1, {}); }, hasProp},
        {"AddProc", [](TsxClass* c, const QString& n) { c->AddProc(n, nullptr, 1, tkNone, kProc1); },
         hasProc},
        {"SetProc",
         [](TsxClass* c, const QString& n) {
             c->SetProc(n, nullptr, 1, tkNone, kProc1, nullptr, false, 0, "X: Integer");
         },
         hasProc},
    };
    // All entries are linked before the first member is added. What the descendants receive below
    // therefore comes from passing down and not from the copying done while linking.
    TsxClass* base = Entry(TRegBase::StaticClass());
    TsxClass* child = Entry(TRegChild::StaticClass());
    TsxClass* grand = Entry(TRegGrandChild::StaticClass());
    TsxClass* library = Entry(TRegLibrary::StaticClass());
    TsxClass* internal = Entry(TRegInternal::StaticClass());
    TsxClass* script = ScriptEntry("TScripted", "TRegChild");
    TsxClass* scriptChild = ScriptEntry("TScriptedChild", "TScripted");
    // The internal class is linked under a host base for this test.
    internal->LinkAncestor("TRegBase");

    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        const QString name = QString::fromLatin1(op.what) + "Member";
        op.add(child, name); // the child has its own before the base adds it
        // One of these two is null, depending on whether the row adds properties or methods.
        // Comparing both afterwards also shows that no member of the other kind appeared.
        TsxProperty* ownProp = child->PropertyByName(name);
        TsxMethod* ownProc = child->MethodByName(name);
        op.add(base, name);
        EXPECT_EQ(child->PropertyByName(name), ownProp); // kept its own
        EXPECT_EQ(child->MethodByName(name), ownProc);
        EXPECT_TRUE(op.has(library, name) == false) << "library classes receive nothing";
        EXPECT_FALSE(op.has(internal, name)) << "internal classes receive nothing";
        EXPECT_FALSE(op.has(FClasses.ClassByName("TRegLibraryBase"), name));

        // Nobody has this second name yet, so it travels the full way: base to child, then child
        // to grand and to script. It stops at script, which has no host class, and so does not
        // reach scriptChild.
        const QString later = name + "2";
        op.add(base, later);
        EXPECT_TRUE(op.has(child, later));
        EXPECT_TRUE(op.has(grand, later));  // through the child
        EXPECT_TRUE(op.has(script, later)); // script class below a host class
        EXPECT_FALSE(op.has(scriptChild, later)) << "an entry without host class passes nothing down";
        op.add(script, name + "3");
        EXPECT_FALSE(op.has(scriptChild, name + "3"));
    }
    // The hint text "X: Integer" was given to the base's method only. Finding X two levels down
    // shows that argument definitions travel with the method.
    EXPECT_EQ(grand->MethodByName("SetProcMember2")->ArgDefs().Items(0)->Name(), QStringLiteral("X"));
}

TEST_F(ClassRegistry, DefaultPropertyIsInheritedAndPassedDown) {
    TsxClass* base = Entry(TRegBase::StaticClass());
    TsxClass* child = Entry(TRegChild::StaticClass());
    TsxClass* library = Entry(TRegLibrary::StaticClass());
    TsxProperty* items = base->AddProp("Items", tkVariant, kProc1, {}, nullptr, false, 1);
    // The setting reaches descendants too, but each points at its own copy of Items and not at the
    // base's object. The library class got no copy and so has no default.
    base->SetDefaultProperty(items);
    EXPECT_EQ(child->DefaultProperty(), child->PropertyByName("Items"));
    EXPECT_NE(child->DefaultProperty(), items);
    EXPECT_EQ(library->DefaultProperty(), nullptr);
    // A class linked later takes its ancestor's default property.
    TsxClass* grand = Entry(TRegGrandChild::StaticClass());
    EXPECT_EQ(grand->DefaultProperty(), grand->PropertyByName("Items"));
    // Freeing the default property leaves none behind.
    child->RemoveProperty("Items");
    // The class holds its default property by pointer, so removal has to clear that pointer;
    // otherwise it would refer to a property that is no longer there.
    EXPECT_EQ(child->DefaultProperty(), nullptr);
}

TEST_F(ClassRegistry, LinkingCopiesMembersAndFreeingUnlinks) {
    TsxClass* base = ScriptEntry("TBase");
    TsxProperty* pub = base->AddProp("Published", tkInteger, kProc1, {});
    // Static, so the address stored in the properties stays valid while the registry lives. The
    // copy shares this pointer and does not duplicate the record.
    static const TPropertyInfo kPropInfo;
    pub->SetPropInfo(&kPropInfo);
    base->AddProp("Plain", tkInteger, kProc1, {});
    TsxMethod* m = base->AddProc("Go", nullptr, 2, tkNone, kProc1);
    // Argument 1 sets bit 1 of the mask, 1 shifted left by 1, which is the 2 expected on the copy
    // below.
    m->SetVarArgs({1});
    TsxClass* d = ScriptEntry("TDerived", "TBase");
    ASSERT_EQ(d->Ancestor(), base);
    // Every member, also one read from published information: only the
    // published definition registers those again itself.
    ASSERT_NE(d->PropertyByName("Published"), nullptr);
    EXPECT_EQ(d->PropertyByName("Published")->PropInfo(), &kPropInfo);
    ASSERT_NE(d->PropertyByName("Plain"), nullptr);
    TsxMethod* copy = d->MethodByName("Go");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, m);
    EXPECT_EQ(copy->ByRefArgMask(), 2u);
    EXPECT_TRUE(copy->IsByRefArg(1));
    // The copy's definitions are its own once changed.
    copy->UpdateParameterHints("A; B");
    EXPECT_EQ(copy->ArgDefs().Items(0)->Name(), QStringLiteral("A"));
    EXPECT_TRUE(m->ArgDefs().Items(0)->Name().isEmpty());
    // Linking twice copies nothing twice.
    d->LinkAncestor("TBase");
    EXPECT_EQ(d->Methods().Count(), 1);
    // A class is not its own ancestor.
    TsxClass* self = ScriptEntry("TSelf");
    self->AddProc("M", nullptr, 0, tkNone, kProc1);
    // The name lookup finds the entry itself. Accepting it would make an endless ancestor chain
    // and copy M into its own list, so the link is ignored.
    self->LinkAncestor("TSelf");
    EXPECT_EQ(self->Ancestor(), nullptr);
    EXPECT_EQ(self->Methods().Count(), 1);

    // The descendant loses its ancestor pointer but keeps the members it copied. TDerived also
    // moves up from index 1 to 0, so an index must not be kept across a deletion.
    delete base;
    EXPECT_EQ(d->Ancestor(), nullptr);
    EXPECT_NE(d->MethodByName("Go"), nullptr);
    EXPECT_EQ(FClasses.ClassByName("TBase"), nullptr);
    EXPECT_EQ(d->Index(), 0);
}

TEST_F(ClassRegistry, CopiesMadeByLinkingAreSnapshots) {
    for (int fillers : {0, 20}) {
        SCOPED_TRACE(fillers);
        TsxClass* base = ScriptEntry(QStringLiteral("TSnapBase%1").arg(fillers));
        Fill(base, fillers);
        TsxMethod* go = base->AddProc("Go", nullptr, 2, tkInteger, kProc1);
        go->UpdateParameterHints("A; B");
        base->AddProp("Size", tkInteger, kProc1, kProc1);
        base->AddConstant("Answer", Variant(42));
        TsxClass* d = ScriptEntry(QStringLiteral("TSnap%1").arg(fillers), base->Name());

        // The ancestor changes after linking; the copies keep what they copied.
        go->SetArgCount(3);
        go->UpdateParameterHints("X; Y; Z");
        go->SetResultVirtualClass(GenericClass());
        base->SetProp("Size", tkFloat, kProc2, {});
        // The ancestor's constant is gone before the copy is read, so the 42 below has to come
        // from the value held by the copy itself.
        base->RemoveProperty("Answer");
        TsxMethod* copy = d->MethodByName("go");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->ArgCount(), 2);
        EXPECT_EQ(copy->ArgDefs().Items(1)->Name(), QStringLiteral("B"));
        EXPECT_EQ(copy->ResultVirtualClass(), nullptr);
        EXPECT_EQ(copy->sxClass(), d);
        EXPECT_EQ(d->PropertyByName("SIZE")->DataType(), tkInteger);
        // A constant's accessor is bound to the copy, which keeps the value.
        TsxProperty* answer = d->PropertyByName("Answer");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->Getter().Data, answer);
        EXPECT_EQ(Read(answer).AsInteger(), 42);

        // Positions, names and walking agree with the ancestor's list.
        ASSERT_EQ(d->Methods().Count(), base->Methods().Count());
        int i = 0;
        for (const TsxMethod* m : d->Methods()) {
            // Copied lists must look as if each member had been added one by one: indexes without
            // gaps, the ancestor's order, and the owner set to the descendant's own list.
            EXPECT_EQ(m->Index(), i);
            EXPECT_EQ(m->Name(), base->Methods().Items(i)->Name());
            EXPECT_EQ(m->Collection(), &d->Methods());
            ++i;
        }
        if (fillers) {
            EXPECT_EQ(d->MethodByName("filler7")->Index(), 7);
        }
        // A copy changed later is the descendant's own.
        copy->SetVarArgs({0});
        EXPECT_EQ(go->ByRefArgMask(), 0u);
        // Copies added to a list again and a whole list assigned.
        TsxClass* e = ScriptEntry(QStringLiteral("TSnapE%1").arg(fillers));
        e->SetMethods(d->Methods());
        EXPECT_EQ(e->MethodByName("Go")->ByRefArgMask(), 1u);
        EXPECT_EQ(e->Methods().Count(), d->Methods().Count());
    }
}

// ------------------------------------------------------------ definitions

TEST_F(ClassRegistry, DefinePropSkipsAccessorlessVariantsAndHelpersPickKinds) {
    TsxClass* c = ScriptEntry("TDef");
    // A routine with code but no data does not count as an accessor. Definitions B and C are
    // therefore turned down just like A, which has none at all: null is returned and nothing is
    // added.
    const TMachineProc codeOnly{&Noop, nullptr};
    EXPECT_EQ(c->DefineProp("A", tkVariant, {}, {}), nullptr);
    EXPECT_EQ(c->DefineProp("B", tkVariant, codeOnly, {}), nullptr);
    EXPECT_EQ(c->DefineNewProp("C", tkVariant, {}, codeOnly), nullptr);
    EXPECT_EQ(c->Properties().Count(), 0);
    // The refusal applies only to a variant without a class. Naming a class, or using another kind
    // as F does, is enough for an entry without accessors.
    EXPECT_NE(c->DefineProp("D", tkVariant, {}, {}, TRegBase::StaticClass()), nullptr);
    EXPECT_NE(c->DefineProp("E", tkVariant, kProc1, {}), nullptr);
    EXPECT_NE(c->DefineProp("F", tkInteger, {}, {}), nullptr);
    EXPECT_EQ(c->DefineProp("F", tkFloat, {}, {})->DataType(), tkFloat); // replaces
    EXPECT_EQ(c->Properties().Count(), 3);
    // The Define-new form appends even though F exists, so the count goes from 3 to 4, while the
    // plain form above replaced F in place.
    c->DefineNewProp("F", tkInteger, {}, {});
    EXPECT_EQ(c->Properties().Count(), 4);

    // Building this table already registers the members. Boolean helpers give the integer kind and
    // string helpers tkLString, and the Add and Define forms of a helper agree on the kind.
    struct Row {
        TsxProperty* prop;
        TsxTypeKind kind;
        TClass cls;
    } rows[] = {
        {c->AddIntegerProp("I", kProc1, {}), tkInteger, nullptr},
        {c->AddStringProp("S", kProc1, {}), tkLString, nullptr},
        {c->AddBooleanProp("B1", kProc1, {}), tkInteger, nullptr},
        {c->AddFloatProp("F1", kProc1, {}), tkFloat, nullptr},
        {c->AddVariantProp("V", kProc1, {}), tkVariant, nullptr},
        {c->AddObjectProp("O", kProc1, {}, TRegBase::StaticClass()), tkClass, TRegBase::StaticClass()},
        {c->DefineIntegerProp("DI", kProc1, {}), tkInteger, nullptr},
        {c->DefineStringProp("DS", kProc1, {}), tkLString, nullptr},
        {c->DefineBooleanProp("DB", kProc1, {}), tkInteger, nullptr},
        {c->DefineFloatProp("DF", kProc1, {}), tkFloat, nullptr},
        {c->DefineVariantProp("DV", kProc1, {}), tkVariant, nullptr},
        {c->DefineObjectProp("DO", kProc1, {}, TRegChild::StaticClass(), true), tkClass,
         TRegChild::StaticClass()},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.prop, nullptr);
        SCOPED_TRACE(row.prop->Name().toStdString());
        EXPECT_EQ(row.prop->DataType(), row.kind);
        EXPECT_EQ(row.prop->PropertyClass(), row.cls);
        EXPECT_EQ(row.prop->IndexCount(), 0);
        EXPECT_EQ(row.prop->Getter(), kProc1);
        EXPECT_FALSE(row.prop->Writeable());
    }
    EXPECT_TRUE(c->PropertyByName("DO")->IsClassProp());
    // The variant helper follows the same rule as DefineProp and returns null when it gets no
    // accessor, so its result cannot be used unchecked.
    EXPECT_EQ(c->DefineVariantProp("DV2", {}, {}), nullptr);
}

TEST_F(ClassRegistry, MethodDefinitionsStoreTheirArgumentsAndKeepWhatTheyDoNotCover) {
    TsxClass* c = ScriptEntry("TMeth");
    int code = 0;
    TsxMethod* m = c->SetProc("Calc", &code, 3, tkFloat, kProc1, TRegBase::StaticClass(), true, 1,
                              "A: Extended; B: Extended; Epsilon: Extended = 0");
    EXPECT_EQ(m->Code(), &code);
    EXPECT_EQ(m->ArgCount(), 3);
    EXPECT_EQ(m->DefArgCount(), 1);
    EXPECT_EQ(m->ResultDataType(), tkFloat);
    EXPECT_EQ(m->ResultClass(), TRegBase::StaticClass());
    EXPECT_TRUE(m->IsClassMethod());
    // The by-reference mark sits on B, which the shorter redefinition keeps, and the const mark on
    // Epsilon, which it drops. After the call B still has its name and modifier, and the mask is
    // still 2.
    m->SetVarArgs({1});
    m->MutableArgDefs().Items(2)->SetModifier(moConst);
    // Redefining with fewer arguments keeps the definitions that remain.
    EXPECT_EQ(c->DefineMethod("calc", 2, tkNone, nullptr, kProc2), m);
    // The redefinition covers the code address, the count and the spelling of the name, so these
    // change even though the same method object is reused.
    EXPECT_EQ(m->Code(), nullptr);
    EXPECT_EQ(m->ArgDefs().Count(), 2);
    EXPECT_EQ(m->ArgDefs().Items(1)->Name(), QStringLiteral("B"));
    EXPECT_EQ(m->ArgDefs().Items(1)->Modifier(), moVar);
    EXPECT_EQ(m->ByRefArgMask(), 2u);
    EXPECT_EQ(m->Name(), QStringLiteral("calc"));
    // Growing the count appends blank definitions at the end and does not bring back the ones
    // dropped earlier, so the fourth has no name.
    m->SetArgCount(4);
    EXPECT_EQ(m->ArgDefs().Count(), 4);
    EXPECT_TRUE(m->ArgDefs().Items(3)->Name().isEmpty());
    // The Add and Define-new forms always append, without a code address.
    EXPECT_NE(c->AddMethod("Calc", 0, tkNone, nullptr, kProc1), m);
    EXPECT_NE(c->DefineNewMethod("Calc", 0, tkNone, nullptr, kProc1), m);
    EXPECT_EQ(c->Methods().Count(), 3);
}

TEST_F(ClassRegistry, ParameterHintsFillNamesTypesAndDefaults) {
    struct Row {
        const char* hints;
        int argCount;
        std::vector<std::array<const char*, 3>> expected; // name, type, default
    } rows[] = {
        {"A: Extended; B: Extended; Epsilon: Extended = 0",
         3,
         {{"A", "Extended", ""}, {"B", "Extended", ""}, {"Epsilon", "Extended", "0"}}},
        {"S: string", 2, {{"S", "string", ""}, {"keep", "keep", "keep"}}},
        {"X = 5", 1, {{"X", "", "5"}}},
        {"  S1:string;S2:string ; S3 : Integer", 2, {{"S1", "string", ""}, {"S2", "string", ""}}},
        {"", 1, {{"keep", "keep", "keep"}}},
        {"A=1=2", 1, {{"A", "", "1=2"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hints);
        TsxMethod* m = ScriptEntry("THints")->AddProc("M", nullptr, row.argCount, tkNone, kProc1);
        // Every field gets a marker first, which tells a field left alone from one set to empty.
        // In the "S: string" row the second argument has no hint and keeps its markers. In the
        // three-hint row with two arguments, S3 is ignored and the count stays 2.
        for (int i = 0; i < row.argCount; ++i) {
            TsxDataDef* d = m->MutableArgDefs().Items(i);
            d->SetName("keep");
            d->SetDataTypeName("keep");
            d->SetDefaultValueText("keep");
        }
        m->UpdateParameterHints(QString::fromLatin1(row.hints));
        ASSERT_EQ(m->ArgDefs().Count(), int(row.expected.size()));
        for (int i = 0; i < m->ArgDefs().Count(); ++i) {
            EXPECT_EQ(m->ArgDefs().Items(i)->Name(), QString::fromLatin1(row.expected[i][0]));
            EXPECT_EQ(m->ArgDefs().Items(i)->DataTypeName(), QString::fromLatin1(row.expected[i][1]));
            EXPECT_EQ(m->ArgDefs().Items(i)->DefaultValueText(), QString::fromLatin1(row.expected[i][2]));
        }
    }
}

TEST_F(ClassRegistry, SetVarArgsRebuildsTheMaskAndPassesDown) {
    TsxClass* base = Entry(TRegBase::StaticClass());
    TsxClass* child = Entry(TRegChild::StaticClass());
    TsxClass* grand = Entry(TRegGrandChild::StaticClass());
    TsxMethod* m = base->AddProc("M", nullptr, 4, tkNone, kProc1);
    child->SetProc("M", nullptr, 3, tkNone, kProc1); // another argument count
    TsxMethod* inGrand = grand->MethodByName("M");   // copied from the child: 3 arguments
    TsxClass* other = ScriptEntry("TOther", "TRegBase");
    TsxMethod* inOther = other->MethodByName("M");

    // Bits 1 and 3 give 2 + 8 = 10. The next call builds the mask anew instead of adding to it, so
    // only bit 2 is left, which is 4.
    m->SetVarArgs({1, 3});
    EXPECT_EQ(m->ByRefArgMask(), 10u);
    m->SetVarArgs({2});
    EXPECT_EQ(m->ByRefArgMask(), 4u);
    // IsByRefArg still answers true for 1 and 3, which the first call marked, although the mask
    // now holds bit 2 alone. The two must not be taken for the same answer after a second call.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->IsByRefArg(i), i != 0) << i;
    EXPECT_FALSE(m->IsByRefArg(4));
    EXPECT_EQ(inOther->ByRefArgMask(), 4u);                  // same argument count: follows
    EXPECT_EQ(child->MethodByName("M")->ByRefArgMask(), 0u); // different count: keeps its own
    EXPECT_EQ(inGrand->ByRefArgMask(), 0u);
    // With four arguments the valid positions are 0 to 3, so 4 is out of range and raises a list
    // error.
    EXPECT_THROW(m->SetVarArgs({4}), EListError);
}

TEST_F(ClassRegistry, AssignCopiesAndRebindsDataReferences) {
    TsxClass* c = ScriptEntry("TAssign");
    TsxProperty* src = c->AddProp("P", tkClass, {}, {}, TRegBase::StaticClass(), true, 2);
    // The getter's data is the property itself and the setter's is the scripter. On assignment the
    // first must turn into the target, or the copy would read through its source. The second
    // stays, as both belong to the same scripter.
    src->SetGetter({&Noop, src});
    src->SetSetter({&Other, kScripter});
    src->SetValue(Variant(42));
    src->SetPropertyClassName("TRecord");
    src->SetLibContext("Lib");
    TsxProperty* dst = c->AddProp("Q", tkNone, kProc1, {});
    dst->Assign(*src);
    EXPECT_EQ(dst->Name(), QStringLiteral("P"));
    EXPECT_EQ(dst->Getter().Data, dst);
    EXPECT_EQ(dst->Setter().Data, static_cast<void*>(kScripter));
    EXPECT_EQ(dst->Getter().Code, src->Getter().Code);
    EXPECT_EQ(dst->Value().AsInteger(), 42);
    EXPECT_TRUE(dst->IsClassProp());
    EXPECT_EQ(dst->IndexCount(), 2);
    EXPECT_EQ(dst->PropertyClass(), TRegBase::StaticClass());
    // The class reference is copied, but the class name and the library context set on the source
    // are not.
    EXPECT_TRUE(dst->PropertyClassName().isEmpty());
    EXPECT_TRUE(dst->LibContext().isEmpty());

    // Into a registry of another scripter: the scripter half follows.
    TsxCustomScripter* otherScripter = reinterpret_cast<TsxCustomScripter*>(&gOtherScripter);
    TsxClasses others(otherScripter);
    TsxClass* o = others.Add();
    TsxMethod* m = c->AddProc("M", nullptr, 2, tkInteger, {&Noop, kScripter});
    m->SetVarArgs({0});
    m->SetResultClassName("TRecord");
    TsxMethod* mc = o->Methods().AddCopy(*m);
    EXPECT_EQ(mc->Scripter(), otherScripter);
    // Data equal to the source's scripter is replaced by the scripter of the receiving registry.
    // Data that is neither the scripter nor the member itself, as in Foreign below, is carried
    // over unchanged.
    EXPECT_EQ(mc->Proc().Data, static_cast<void*>(otherScripter));
    EXPECT_EQ(mc->ByRefArgMask(), 1u);
    EXPECT_EQ(mc->ArgDefs().Items(0)->Modifier(), moVar);
    EXPECT_TRUE(mc->ResultClassName().isEmpty());
    TsxMethod* self = c->AddProc("Self", nullptr, 0, tkNone, {});
    // Set in a second step, because the method's address is not known until it has been added.
    self->SetProc({&Noop, self});
    TsxMethod* selfCopy = o->Methods().AddCopy(*self);
    EXPECT_EQ(selfCopy->Proc().Data, selfCopy);
    TsxMethod* foreign = c->AddProc("Foreign", nullptr, 0, tkNone, kProc2);
    EXPECT_EQ(o->Methods().AddCopy(*foreign)->Proc(), kProc2);

    // Whole lists.
    o->SetProperties(c->Properties());
    // Assign above also renamed Q, so the source list holds two properties called P. Both are
    // copied, and the later one answers the lookup with its data bound to itself.
    EXPECT_EQ(o->Properties().Count(), 2);
    EXPECT_EQ(o->PropertyByName("P")->Getter().Data, o->PropertyByName("P"));
}

// ------------------------------------------------------------ installed accessors

TEST_F(ClassRegistry, AddVariableReadsAndWritesTheHostVariable) {
    // The properties work on these variables themselves, not on a value taken at registration.
    // Static storage keeps them valid for as long as the registry, which outlives the test body.
    static Variant vVariant;
    static double vDouble = 0;
    static float vSingle = 0;
    static QString vString;
    static ShortString vShort;
    static WideString vWide;
    static std::int32_t vInt = 0;
    static bool vBool = false;
    TsxClass* c = ScriptEntry("TVars");
    // Each row converts on the way in: the text "1.25" is stored as a number, 12 as a text, and 0
    // as false. A text of 300 characters is cut to the 255 a ShortString can hold. Single values
    // are read back as doubles.
    struct Row {
        const char* name;
        std::function<TsxProperty*()> add;
        std::function<void()> setHost;
        TVarType kind;    // what the getter gives
        const char* text; // read back
        Variant write;    // through the setter
        std::function<bool()> stored;
    } rows[] = {
        {"V", [&] { return c->AddVariable("V", vVariant); }, [] { vVariant = Variant::FromInt64(7); },
         varInt64, "7", Variant("x"), [] { return vVariant.AsString() == "x"; }},
        {"D", [&] { return c->AddVariable("D", vDouble); }, [] { vDouble = 2.5; }, varDouble, "2.5",
         Variant("1.25"), [] { return vDouble == 1.25; }},
        {"S1", [&] { return c->AddVariable("S1", vSingle); }, [] { vSingle = 0.5f; }, varDouble, "0.5",
         Variant(0.1), [] { return vSingle == 0.1f; }},
        {"Str", [&] { return c->AddVariable("Str", vString); }, [] { vString = "abc"; }, varUString, "abc",
         Variant(12), [] { return vString == "12"; }},
        {"Short", [&] { return c->AddVariable("Short", vShort); }, [] { vShort = ShortString("short"); },
         varUString, "short", Variant(QString(300, u'x')), [] { return vShort.Length == 255; }},
        {"Wide", [&] { return c->AddVariable("Wide", vWide); }, [] { vWide = WideString("wide"); }, varOleStr,
         "wide", Variant(3.5), [] { return vWide.Value == "3.5"; }},
        {"Int", [&] { return c->AddVariable("Int", vInt); }, [] { vInt = -3; }, varInteger, "-3",
         Variant("41"), [] { return vInt == 41; }},
        {"Bool", [&] { return c->AddVariable("Bool", vBool); }, [] { vBool = true; }, varBoolean, "True",
         Variant(0), [] { return !vBool; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TsxProperty* p = row.add();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->DataType(), tkVariant);
        EXPECT_TRUE(p->Writeable());
        // The host value changes after registration, so the getter passes only if it looks at the
        // variable when it is called.
        row.setHost();
        const Variant got = Read(p);
        EXPECT_EQ(got.VType(), row.kind);
        EXPECT_EQ(got.AsString(), QString::fromLatin1(row.text));
        Write(p, row.write);
        EXPECT_TRUE(row.stored());
    }
    // Registering a name again replaces the member.
    const int count = c->Properties().Count();
    // The name matches without regard to letter case, so the property Int is rebound from the
    // integer to vBool. The count stays, and the next read gives a boolean.
    c->AddVariable("int", vBool);
    EXPECT_EQ(c->Properties().Count(), count);
    vBool = true;
    EXPECT_EQ(Read(c->PropertyByName("Int")).VType(), varBoolean);
}

TEST_F(ClassRegistry, ConstantsObjectsAndEnumerations) {
    TsxClass* base = Entry(TRegBase::StaticClass());
    TsxClass* child = Entry(TRegChild::StaticClass());
    TsxProperty* k = base->AddConstant("Answer", Variant(42));
    EXPECT_EQ(k->DataType(), tkVariant);
    EXPECT_FALSE(k->Writeable());
    EXPECT_EQ(Read(k).AsInteger(), 42);
    // The descendant got its own copy, bound to itself.
    TsxProperty* inChild = child->PropertyByName("Answer");
    ASSERT_NE(inChild, nullptr);
    EXPECT_EQ(inChild->Getter().Data, inChild);
    EXPECT_EQ(Read(inChild).AsInteger(), 42);

    TRegChild object;
    TsxProperty* o = base->AddObject("Main", &object);
    EXPECT_EQ(o->DataType(), tkClass);
    EXPECT_EQ(o->PropertyClass(), TRegChild::StaticClass());
    // An object property hands out the instance's address as the variant's raw value. The registry
    // does not own the object, which is a local here.
    EXPECT_EQ(Read(o).RawInt64(), reinterpret_cast<std::intptr_t>(&object));
    EXPECT_EQ(base->AddNorvikObjectProp("Main", &object), o);

    // Names that read as false or true in any letter case get no constant, so bool adds nothing at
    // all. The others keep their own ordinals: "maybe" is the first property of its class but
    // still reads as 1.
    struct Row {
        const TTypeInfo* type;
        QStringList constants;
    } rows[] = {
        {TypeOf<TRegAlign>(), {"alNone", "alTop", "alBottom"}},
        {TypeOf<bool>(), {}},
        {TypeOf<TRegTruthy>(), {"maybe"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type->Name.toStdString());
        TsxClass* c = ScriptEntry("TEnum" + row.type->Name);
        c->AddEnumeration(row.type);
        ASSERT_EQ(c->Properties().Count(), row.constants.size());
        for (int i = 0; i < row.constants.size(); ++i) {
            EXPECT_EQ(c->Properties().Items(i)->Name(), row.constants[i]);
            const Variant v = Read(c->Properties().Items(i));
            EXPECT_EQ(v.VType(), varInteger);
            EXPECT_EQ(v.AsInteger(), row.type->EnumType->OrdinalOf(row.constants[i]));
        }
    }
    try {
        // int has type information but is no enumeration, and a null pointer has none. Both are
        // refused with the same kind of error.
        base->AddEnumeration(TypeOf<int>());
        FAIL();
    } catch (const EsxInternalError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("INTERNAL ERROR\r\nInvalid type information on call to AddEnumeration"));
    }
    EXPECT_THROW(base->AddEnumeration(nullptr), EsxInternalError);
}

// ------------------------------------------------------------ types and classes of members

TEST_F(ClassRegistry, TypeNamesFollowTheirSources) {
    TsxClass* c = ScriptEntry("TNames");
    // An explicit result type comes first: the last row says Single, although its kind alone would
    // give Double and a class name is set. For a class without a type the class name is used, and
    // a variant has no name.
    struct Row {
        TsxTypeKind kind;
        const TTypeInfo* type;
        const char* className;
        const char* expected;
    } rows[] = {
        {tkInteger, nullptr, "", "Integer"}, {tkInt64, nullptr, "", "Integer"},
        {tkFloat, nullptr, "", "Double"},    {tkString, nullptr, "", "string"},
        {tkLString, nullptr, "", "string"},  {tkWString, nullptr, "", "string"},
        {tkUString, nullptr, "", "string"},  {tkVariant, nullptr, "", ""},
        {tkClass, nullptr, "TRec", "TRec"},  {tkFloat, TypeOf<float>(), "TRec", "Single"},
    };
    for (const Row& row : rows) {
        TsxMethod* m = c->AddProc("F", nullptr, 0, row.kind, kProc1);
        m->SetResultType(row.type);
        m->SetResultClassName(QString::fromLatin1(row.className));
        EXPECT_EQ(m->ResultTypeName(), QString::fromLatin1(row.expected)) << int(row.kind);
    }
    // The sources are added one upon another to show which wins. With none the name is empty; then
    // the published information gives string, the class name overrides that, and the explicit type
    // overrides both.
    TsxProperty* p = c->AddProp("P", tkClass, kProc1, {});
    EXPECT_EQ(p->PropTypeName(), QString());
    static TPropertyInfo info;
    info.FType = TypeOf<QString>();
    p->SetPropInfo(&info);
    EXPECT_EQ(p->PropTypeName(), QStringLiteral("string"));
    p->SetPropertyClassName("TRec");
    EXPECT_EQ(p->PropTypeName(), QStringLiteral("TRec"));
    p->SetPropType(TypeOf<int>());
    EXPECT_EQ(p->PropTypeName(), QStringLiteral("Integer"));

    EXPECT_TRUE(c->AddProc("Lib", nullptr, 0, tkClass, kProc1, TRegLibrary::StaticClass())->ReturnsLibrary());
    EXPECT_FALSE(c->AddProc("Obj", nullptr, 0, tkClass, kProc1, TRegBase::StaticClass())->ReturnsLibrary());
}

TEST_F(ClassRegistry, UpdateObjectInfoResolvesOnceAndRecordsImplicitLoads) {
    TsxClass* c = ScriptEntry("TUser");
    TsxMethod* makesChild = c->AddProc("MakeChild", nullptr, 0, tkClass, kProc1, TRegChild::StaticClass());
    TsxProperty* variant = c->AddProp("Any", tkVariant, kProc1, {});
    TsxProperty* untyped = c->AddProp("Obj", tkClass, kProc1, {});
    TsxProperty* number = c->AddProp("Num", tkInteger, kProc1, {});

    // Receives the entry when a member resolves to a real class. It stays null for the generic
    // class and for a number, so callers have to use the return value to tell those two apart.
    TsxClass* got = nullptr;
    EXPECT_EQ(variant->UpdateObjectInfo(got), GenericClass());
    EXPECT_EQ(untyped->UpdateObjectInfo(got), GenericClass());
    EXPECT_EQ(number->UpdateObjectInfo(got), nullptr);
    EXPECT_EQ(got, nullptr);

    EXPECT_EQ(FClasses.ImplicitClassCount(), 0);
    // TRegChild is not registered yet, so resolving the method's result defines it. The new entry
    // is marked implicit and remembers by index and name which member caused the load.
    TsxClass* child = makesChild->UpdateObjectInfo(got);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(got, child);
    EXPECT_EQ(child->Name(), QStringLiteral("TRegChild"));
    ASSERT_TRUE(child->IsImplicit());
    const TsxClassRef* ref = child->ImplicitClassRef();
    EXPECT_EQ(ref->ClassIndex(), child->Index());
    EXPECT_EQ(ref->ElementIndex(), makesChild->Index());
    EXPECT_TRUE(ref->ElementIsMethod());
    EXPECT_EQ(ref->ElementName(), QStringLiteral("MakeChild"));
    EXPECT_EQ(ref->ElementClassName(), QStringLiteral("TUser"));
    EXPECT_EQ(ref->ElementClassIndex(), c->Index());
    EXPECT_EQ(FClasses.ImplicitClassCount(), 1); // its ancestors were not reached through a member
    // Kept once resolved; a loaded class is not loaded again.
    EXPECT_EQ(makesChild->UpdateObjectInfo(got), child);
    // A second member of the same class finds the existing entry and does not take over the
    // record, which still names the method MakeChild.
    TsxProperty* childProp = c->AddProp("Kid", tkClass, kProc1, {}, TRegChild::StaticClass());
    EXPECT_EQ(childProp->UpdateObjectInfo(got), child);
    EXPECT_TRUE(child->ImplicitClassRef()->ElementIsMethod());

    // While the host asks for deferral, a class that is not loaded resolves to the generic class
    // and no entry is made for it.
    FHost.FDefer = true;
    TsxProperty* deferred = c->AddProp("Later", tkClass, kProc1, {}, TRegGrandChild::StaticClass());
    EXPECT_EQ(deferred->UpdateObjectInfo(got), GenericClass());
    EXPECT_EQ(FClasses.ClassByName("TRegGrandChild"), nullptr);

    // TestCheckLoaded: an entry without a host class counts as not loaded.
    TsxClass* placeholder = ScriptEntry("TRegGrandChild");
    // The first call binds the host class to the placeholder already listed under that name, fills
    // got and returns true. The second finds the class bound and returns false.
    EXPECT_TRUE(FClasses.TestCheckLoaded(TRegGrandChild::StaticClass(), got));
    EXPECT_EQ(got, placeholder);
    EXPECT_EQ(placeholder->ClassRef(), TRegGrandChild::StaticClass());
    EXPECT_FALSE(FClasses.TestCheckLoaded(TRegGrandChild::StaticClass(), got));
}

// ------------------------------------------------------------ default instances, library context

TEST_F(ClassRegistry, DefaultInstances) {
    TsxObjects objects(&FClasses);
    FHost.FInstances = &objects;
    TRegChild first, second;
    TRegLibrary library;
    TsxObject* a = objects.Add(&first, "Main");
    EXPECT_EQ(a->sxClass(), FClasses.ClassByName("TRegChild"));
    // A name already in the list, in whatever letter case, gives back its object and ignores the
    // new instance, so Main still refers to first.
    EXPECT_EQ(objects.Add(&second, "MAIN"), a);
    EXPECT_EQ(a->Instance(), &first);
    EXPECT_EQ(objects.Add(&library)->Name(), QStringLiteral("RegLibrary")); // its library name
    EXPECT_EQ(objects.Add(&second)->Name(), QStringLiteral("TRegChild"));   // its class name
    EXPECT_TRUE(FClasses.ClassByName("TRegChild")->IsDefaultInstance());
    EXPECT_FALSE(FClasses.ClassByName("TRegBase")->IsDefaultInstance());
    try {
        objects.Add(nullptr);
        FAIL();
    } catch (const EsxDefinitionError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Definition ERROR\r\nInvalid Morvelan default instance"));
    }

    // Later default instances shadow earlier ones.
    FClasses.ClassByName("TRegChild")->AddProc("Shared", nullptr, 0, tkNone, kProc1);
    FClasses.ClassByName("TRegLibrary")->AddProc("Shared", nullptr, 0, tkNone, kProc1);
    FClasses.ClassByName("TRegLibrary")->AddProp("Prop", tkInteger, kProc1, {});
    TsxMethod* method = nullptr;
    TsxProperty* prop = nullptr;
    // The list now holds Main at 0, RegLibrary at 1 and TRegChild at 2. The search runs from the
    // end, so Shared is found at 2 before the library's at 1. Prop exists only on the library
    // class and gives 1.
    EXPECT_EQ(objects.FindInstanceByMethodName("shared", method), 2);
    EXPECT_EQ(method, FClasses.ClassByName("TRegChild")->MethodByName("Shared"));
    EXPECT_EQ(objects.FindInstanceByPropertyName("prop", prop), 1);
    EXPECT_EQ(objects.FindInstanceByMethodName("None", method), -1);
    EXPECT_EQ(objects.FindInstanceByClassName("tregchild"), objects.Items(2));
    EXPECT_EQ(objects.FindInstanceByClassName("TForm"), nullptr);

    // The class binds by name to this registry's entry.
    TsxClasses other(nullptr);
    TsxClass* foreign = other.Add();
    foreign->SetName("TRegLibrary");
    // Only the name of the given class is used. The object ends up with the entry of that name in
    // its own registry, and an unknown name raises an error instead of storing a class from
    // another registry.
    a->SetsxClass(foreign);
    EXPECT_EQ(a->sxClass(), FClasses.ClassByName("TRegLibrary"));
    foreign->SetName("TMissing");
    try {
        a->SetsxClass(foreign);
        FAIL();
    } catch (const EsxDefinitionError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Definition ERROR\r\nUndefined default instance class 'TMissing'"));
    }
    TsxObjects copies(&FClasses);
    TsxObject* copy = copies.Add(&first, "Copy");
    // Assigning replaces both the name and the instance the copy was added with.
    copy->Assign(*objects.Items(1));
    EXPECT_EQ(copy->Name(), QStringLiteral("RegLibrary"));
    EXPECT_EQ(copy->Instance(), &library);
    // The list is a local and goes away before the fixture's registry does, so the host must stop
    // pointing at it.
    FHost.FInstances = nullptr;
}

TEST_F(ClassRegistry, LibraryContextIsStampedIntoEmptyContexts) {
    FHost.FLibrary = "Math";
    TsxClass* base = Entry(TRegBase::StaticClass());
    EXPECT_EQ(base->LibContext(), QStringLiteral("Math"));
    TsxMethod* m = base->AddProc("Sin", nullptr, 1, tkFloat, kProc1);
    TsxProperty* p = base->AddProp("Pi", tkFloat, kProc1, {});
    EXPECT_EQ(m->LibContext(), QStringLiteral("Math"));
    FHost.FLibrary = "Other";
    // Replacing a member under another library does not change its context, because that was
    // already filled with Math.
    EXPECT_EQ(base->SetProc("Sin", nullptr, 1, tkFloat, kProc1)->LibContext(), QStringLiteral("Math"));
    EXPECT_EQ(base->SetProp("Pi", tkFloat, kProc1, {})->LibContext(), QStringLiteral("Math"));
    EXPECT_EQ(p->LibContext(), QStringLiteral("Math"));
    // Copies made by linking get the running library's name.
    TsxClass* child = Entry(TRegChild::StaticClass());
    EXPECT_EQ(child->MethodByName("Sin")->LibContext(), QStringLiteral("Other"));
    // The outermost definition restamps a found entry; inner ones only fill empty contexts.
    EXPECT_EQ(child->LibContext(), QStringLiteral("Other"));
    FHost.FLibrary = "Third";
    // TRegChild is the class asked for here, so its entry takes the current library name although
    // it already had one.
    Entry(TRegChild::StaticClass());
    EXPECT_EQ(child->LibContext(), QStringLiteral("Third"));
    Entry(TRegGrandChild::StaticClass());
    EXPECT_EQ(child->LibContext(), QStringLiteral("Third"));
    // The later definitions of the child and grandchild also passed through TRegBase, but only as
    // an inner step, so its Math was left alone.
    EXPECT_EQ(base->LibContext(), QStringLiteral("Math"));
}
