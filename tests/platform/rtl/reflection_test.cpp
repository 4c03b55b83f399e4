/*
 * Describes a small family of types to the reflection system and then uses them only through those
 * descriptions. The fixture has a record, enumerations, sets, events and three classes in a chain,
 * the last of which describes nothing itself. The tests first check what the descriptions say,
 * then call methods, read and write members, and convert values through Variant. Arguments are
 * passed as vectors of Variant, and var and out results are written back into the same vector, so
 * a test that wants them must keep the vector.
 */
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/reflection_published.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kv;

namespace {

// ------------------------------------------------------------ fixture types

enum TReflColor { rcRed, rcGreen, rcBlue };
// The names are listed in the order of the enumerators, since a name's position is its ordinal:
// rcGreen is second and has the value 1.
KV_REFLECT_ENUM(TReflColor, "rcRed", "rcGreen", "rcBlue")
using TReflColors = TSet<TReflColor, 1>;
KV_REFLECT_SET(TReflColors)

enum class TReflDay { Mon, Tue, Wed, Thu, Fri, Sat, Sun, Hol1, Hol2 };
KV_REFLECT_ENUM(TReflDay, "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun", "Hol1", "Hol2")
using TReflDays = TSet<TReflDay, 2>;
// Nine enumerators need nine bits, so this set takes two bytes where the colour set takes one.
KV_REFLECT_SET(TReflDays)

struct TReflPoint {
    int X = 0;
    int Y = 0;
    QString Label = {};
    // Changes the record in place, which lets a test tell a call on a copy from a call on the
    // original.
    void Offset(int dx, int dy) {
        X += dx;
        Y += dy;
    }
    int Sum() const { return X + Y; }
};
const TTypeInfo* KvTypeInfo(const TReflPoint*);
KV_REFLECT_RECORD(TReflPoint) {
    r.Field("X", &TReflPoint::X).Field("Y", &TReflPoint::Y).Field("Label", &TReflPoint::Label);
    // TReflPoint declares no constructor in C++. The two integers initialise its first members in
    // order, so 3 and 4 become X and Y, and Label keeps its empty default.
    r.Constructor<int, int>("Create", {"AX", "AY"});
    r.Method("Offset", &TReflPoint::Offset, {"DX", "DY"});
    r.Method("Sum", &TReflPoint::Sum);
}

// The signature lives only in the template argument and adds no data to TMethod. It makes events
// with different parameters different types, so each can have its own description.
template <class Sig> struct TReflEvent : TMethod {};
using TReflNotify = TReflEvent<void(TObject*)>;
KV_REFLECT_EVENT(TReflNotify, "Sender")
using TReflKeyEvent = TReflEvent<void(TObject*, int&, const QString&)>;
KV_REFLECT_EVENT(TReflKeyEvent, "Sender", "Key", "Text")

class TReflBase : public TObject {
    KV_OBJECT(TReflBase, TObject)
public:
    TReflBase() = default;
    // Described below as CreateNamed, with a const reference as its second parameter.
    TReflBase(int tag, const QString& name) : FTag(tag), FName(name) {}

    int FTag = 0;
    QString FName;
    double FRatio = 0;
    TReflColor FColor = rcRed;
    TReflColors FColors;
    TReflDays FDays;
    TReflPoint FOrigin;
    TObjectRef<TReflBase> FNext;
    TReflNotify FOnChange;
    TReflKeyEvent FOnKey;
    bool FVisible = false;
    Variant FData;
    std::vector<int> FList{1, 2, 3};
    // Four distinct values, so that a read or write at the wrong index shows.
    int FItems[4] = {10, 20, 30, 40};

    const QString& GetName() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    int Count() const { return 4; }
    // The index must be from 0 to 3, the bounds of FItems; the same holds for SetItem.
    int GetItem(int i) const { return FItems[i]; }
    void SetItem(int i, int v) { FItems[i] = v; }
    TReflPoint GetOrigin() const { return FOrigin; }
    void SetOrigin(const TReflPoint& p) { FOrigin = p; }
    TReflNotify GetOnChange() const { return FOnChange; }
    void SetOnChange(const TReflNotify& e) { FOnChange = e; }

    // Adding FTag to the result lets a test see that the call reached the right instance: with
    // FTag 100, Add(1) gives 101 and Add(1, 2) gives 103.
    int Add(int a) { return FTag + a; }
    int Add(int a, int b) { return FTag + a + b; }
    // Splits a comma-separated text: var parts (appended to), out count.
    QString Split(const QString& text, int& parts, int& count) {
        const QStringList list = text.split(u',');
        // parts is added to and so depends on its incoming value, whereas count is simply
        // overwritten. For a text of three items with parts 10 on entry, parts leaves as 13 and
        // count as 3.
        parts += int(list.size());
        count = int(list.size());
        // An empty text splits into one empty item, so the counts are then one, not zero.
        return list.value(0);
    }
    // The parameter is both input and result and the instance is not touched, which makes this the
    // plainest case of writing an argument back.
    void Rename(QString& name) { name = name.toUpper(); }
    static int Twice(int x) { return 2 * x; }
    virtual QString Kind() const { return QStringLiteral("base"); }
};

// Each call on c adds one member under the name that scripts use. Published, Property and Field
// differ in the visibility the tests read back; a property is given by a getter and setter, or by
// a member pointer for direct access.
KV_REFLECT(TReflBase) {
    c.VirtualConstructor("Create");
    c.Constructor<int, const QString&>("CreateNamed", {"ATag", "AName"});
    c.Published("Name", &TReflBase::GetName, &TReflBase::SetName);
    // The same member pointer serves for reading and for writing. FTag is described again below as
    // a protected field, so it can be reached in two ways.
    c.Published("Tag", &TReflBase::FTag, &TReflBase::FTag);
    c.Published("Ratio", &TReflBase::FRatio, &TReflBase::FRatio);
    c.Published("Color", &TReflBase::FColor, &TReflBase::FColor);
    c.Published("Colors", &TReflBase::FColors, &TReflBase::FColors);
    c.Published("Days", &TReflBase::FDays, &TReflBase::FDays);
    c.Published("Visible", &TReflBase::FVisible, &TReflBase::FVisible);
    c.Published("Next", &TReflBase::FNext, &TReflBase::FNext);
    c.Published("Data", &TReflBase::FData, &TReflBase::FData);
    c.Published("OnChange", &TReflBase::GetOnChange, &TReflBase::SetOnChange);
    c.Event("OnKey", &TReflBase::FOnKey);
    // With no setter given, the property is read-only.
    c.Property("Count", &TReflBase::Count);
    c.Property("Origin", &TReflBase::GetOrigin, &TReflBase::SetOrigin);
    c.Property("List", &TReflBase::FList, &TReflBase::FList);
    // The last argument marks this as the class's default indexed property.
    c.IndexedProperty("Items", &TReflBase::GetItem, &TReflBase::SetItem, {"Index"}, true);
    c.Field("FTag", &TReflBase::FTag, mvProtected);
    c.Field("FOrigin", &TReflBase::FOrigin, mvPrivate);
    // The name alone stands for two functions, so the cast picks the overload to describe.
    c.Method("Add", static_cast<int (TReflBase::*)(int)>(&TReflBase::Add), {"A"});
    c.Method("Add", static_cast<int (TReflBase::*)(int, int)>(&TReflBase::Add), {"A", "B"});
    // Parts and Count are both plain int references in C++, which cannot tell var from out. A
    // reference counts as var unless Out marks it, and a const reference is described as const.
    c.Method("Split", &TReflBase::Split, {"Text", "Parts", Out("Count")});
    c.Method("Rename", &TReflBase::Rename, {"Name"});
    c.Method("Kind", &TReflBase::Kind);
    // A method can also be a function that takes the instance first. That parameter is not part of
    // the described signature, which lists only N.
    c.Method("Describe", [](TReflBase& self, int n) { return self.FName.repeated(n); }, {"N"});
    c.ClassMethod("Twice", &TReflBase::Twice, {"X"});
    // TClassSelf receives the class the call is made on and is likewise left out of the
    // parameters.
    c.ClassMethod("NameOfClass", [](TClassSelf self) { return self.Class->ClassName(); });
}

class TReflDerived : public TReflBase {
    KV_OBJECT(TReflDerived, TReflBase)
public:
    int FExtra = 0;
    // Described under the name Add, as a third overload. It ignores FTag, so its result cannot be
    // mistaken for that of the inherited ones.
    int Add3(int a, int b, int c) { return a + b + c; }
    QString Kind() const override { return QStringLiteral("derived"); }
};

KV_REFLECT(TReflDerived) {
    c.Published("Extra", &TReflDerived::FExtra, &TReflDerived::FExtra);
    // Redeclared with a narrower setter: listed once, as declared here.
    c.Published("Tag", &TReflDerived::FTag);
    // The described name need not be that of the C++ function.
    c.Method("Add", &TReflDerived::Add3, {"A", "B", "C"});
}

// A class that describes nothing itself.
class TReflPlain : public TReflDerived {
    // Anything found through this class comes from an ancestor's description, which makes it the
    // test case for inherited lookup.
    KV_OBJECT(TReflPlain, TReflDerived)
};

template <class T> std::unique_ptr<T> Make() {
    return std::make_unique<T>();
}

// Finds a method by name in the description obtained for cls. The description is used without a
// null test, so cls must have one. It yields a single method, so tests that need a particular
// overload of Add go through GetMethods instead.
const TMethodInfo* OwnMethod(TClass cls, const char* name) {
    return GetReflection(cls)->Members().FindMethod(QString::fromLatin1(name));
}

// Lets a test write its arguments in place. They are copied, so values written back to var and out
// parameters are lost; tests that look at those call Invoke with a vector of their own.
Variant Call(const TMethodInfo* m, TObject* obj, std::vector<Variant> args) {
    return m->Invoke(obj, args);
}

} // namespace

// ------------------------------------------------------------ description

TEST(Reflection, DescribesEveryKindOfMember) {
    const TClassReflection* r = GetReflection(TReflBase::StaticClass());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TypeInfo()->Kind, TTypeKind::tkClass);
    EXPECT_EQ(r->TypeInfo()->ClassType, TReflBase::StaticClass());

    // One row for each kind of property type, with the type name and visibility that the
    // description must report. The Boolean property appears as an enumeration, and Count is the
    // one row that cannot be written.
    struct Row {
        const char* name;
        TTypeKind kind;
        const char* typeName;
        TMemberVisibility visibility;
        bool readable, writable;
    } rows[] = {
        {"Name", TTypeKind::tkUString, "string", mvPublished, true, true},
        {"Tag", TTypeKind::tkInteger, "Integer", mvPublished, true, true},
        {"Ratio", TTypeKind::tkFloat, "Double", mvPublished, true, true},
        {"Color", TTypeKind::tkEnumeration, "TReflColor", mvPublished, true, true},
        {"Colors", TTypeKind::tkSet, "TReflColors", mvPublished, true, true},
        {"Visible", TTypeKind::tkEnumeration, "Boolean", mvPublished, true, true},
        {"Next", TTypeKind::tkClass, "TReflBase", mvPublished, true, true},
        {"Data", TTypeKind::tkVariant, "Variant", mvPublished, true, true},
        {"OnChange", TTypeKind::tkMethod, "TReflNotify", mvPublished, true, true},
        {"OnKey", TTypeKind::tkMethod, "TReflKeyEvent", mvPublished, true, true},
        {"Count", TTypeKind::tkInteger, "Integer", mvPublic, true, false},
        {"Origin", TTypeKind::tkRecord, "TReflPoint", mvPublic, true, true},
        {"List", TTypeKind::tkDynArray, "TArray<Integer>", mvPublic, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The name is looked up in lower case, so every row also checks that lookup ignores case.
        const TPropertyInfo* p = r->Members().FindProperty(QString::fromLatin1(row.name).toLower());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Kind(), row.kind);
        EXPECT_EQ(p->PropertyType()->Name, QString::fromLatin1(row.typeName));
        EXPECT_EQ(p->Visibility(), row.visibility);
        EXPECT_EQ(p->IsReadable(), row.readable);
        EXPECT_EQ(p->IsWritable(), row.writable);
    }
    EXPECT_EQ(r->Members().FindProperty(u"Origin")->PropertyType()->RecordType->Name(),
              QStringLiteral("TReflPoint"));
    // Descriptors are compared by address, which works because a type has a single descriptor
    // wherever it is asked for.
    EXPECT_EQ(r->Members().FindProperty(u"List")->PropertyType()->ElementType, TypeOf<int>());

    const TIndexedPropertyInfo* items = r->Members().FindIndexedProperty(u"ITEMS");
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->IsDefault());
    EXPECT_EQ(items->PropertyType(), TypeOf<int>());
    EXPECT_EQ(items->ReadMethod()->ParameterCount(), 1);
    // The write accessor takes the index first and the new value last. Only Index was named in the
    // description, and the value parameter gets the name Value.
    EXPECT_EQ(items->WriteMethod()->ParameterCount(), 2);
    EXPECT_EQ(items->WriteMethod()->Parameters()[1].Name, QStringLiteral("Value"));
    // The search climbs from TReflPlain through TReflDerived and returns the very object described
    // for TReflBase, not a copy.
    EXPECT_EQ(GetDefaultIndexedProperty(TReflPlain::StaticClass()), items);

    const TFieldInfo* tag = r->Members().FindField(u"ftag");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Visibility(), mvProtected);
    // A private member is listed too: visibility is something the description reports, not a
    // filter on what it holds.
    EXPECT_EQ(r->Members().FindField(u"FOrigin")->FieldType(), TypeOf<TReflPoint>());
}

TEST(Reflection, MethodSignaturesCarryNamesFlagsAndKinds) {
    struct Param {
        const char* name;
        const TTypeInfo* type;
        TParamFlags flags;
    };
    struct Row {
        const char* method;
        bool constructor, classMethod;
        // Null stands for a method without a result, such as Rename. A constructor has its class
        // as the result type.
        const TTypeInfo* result;
        std::vector<Param> params;
    } rows[] = {
        {"Create", true, false, TypeOf<TReflBase*>(), {}},
        {"CreateNamed",
         true,
         false,
         TypeOf<TReflBase*>(),
         {{"ATag", TypeOf<int>(), 0}, {"AName", TypeOf<QString>(), pfConst}}},
        {"Split",
         false,
         false,
         TypeOf<QString>(),
         {{"Text", TypeOf<QString>(), pfConst},
          {"Parts", TypeOf<int>(), pfVar},
          {"Count", TypeOf<int>(), pfOut}}},
        {"Rename", false, false, nullptr, {{"Name", TypeOf<QString>(), pfVar}}},
        {"Describe", false, false, TypeOf<QString>(), {{"N", TypeOf<int>(), 0}}},
        {"Twice", false, true, TypeOf<int>(), {{"X", TypeOf<int>(), 0}}},
        {"NameOfClass", false, true, TypeOf<QString>(), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        const TMethodInfo* m = OwnMethod(TReflBase::StaticClass(), row.method);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->HasExtendedInfo());
        EXPECT_EQ(m->IsConstructor(), row.constructor);
        EXPECT_EQ(m->IsClassMethod(), row.classMethod);
        EXPECT_EQ(m->ReturnType(), row.result);
        // Stops the test on a mismatch, since the loop below indexes the parameters by the
        // expected count.
        ASSERT_EQ(m->ParameterCount(), int(row.params.size()));
        for (std::size_t i = 0; i < row.params.size(); ++i) {
            EXPECT_EQ(m->Parameters()[i].Name, QString::fromLatin1(row.params[i].name));
            EXPECT_EQ(m->Parameters()[i].Type, row.params[i].type);
            EXPECT_EQ(m->Parameters()[i].Flags, row.params[i].flags);
        }
    }
}

TEST(Reflection, OverloadsAreListedOwnClassFirstInDeclarationOrder) {
    const auto methods = GetMethods(TReflPlain::StaticClass(), u"add");
    ASSERT_EQ(methods.size(), 3u);
    EXPECT_EQ(methods[0]->ParameterCount(), 3); // TReflDerived's own
    EXPECT_EQ(methods[1]->ParameterCount(), 1); // then TReflBase's, as declared
    EXPECT_EQ(methods[2]->ParameterCount(), 2);
    EXPECT_TRUE(GetMethods(TReflPlain::StaticClass(), u"Nope").empty());
    // The root's own members are found through any class.
    EXPECT_EQ(GetMethods(TReflPlain::StaticClass(), u"Free").size(), 1u);
}

// ------------------------------------------------------------ calls

TEST(Reflection, InvokeWritesVarAndOutArgumentsBack) {
    auto obj = Make<TReflDerived>();
    // A tag of 100 makes the calls distinguishable by their results.
    obj->FTag = 100;
    const auto adds = GetMethods(TReflDerived::StaticClass(), u"Add");
    EXPECT_EQ(Call(adds[0], obj.get(), {1, 2, 3}).AsInteger(), 6);
    EXPECT_EQ(Call(adds[1], obj.get(), {1}).AsInteger(), 101);
    // The text is converted to the parameter's type before the call: 100 + 1 + 2.
    EXPECT_EQ(Call(adds[2], obj.get(), {1, Variant("2")}).AsInteger(), 103);

    // var Parts accumulates; out Count ignores what it was given.
    const TMethodInfo* split = OwnMethod(TReflBase::StaticClass(), "Split");
    // The out parameter still needs a place in the vector, although its incoming text is not a
    // number and is not used.
    std::vector<Variant> args{Variant("a,b,c"), 10, Variant("ignored")};
    EXPECT_EQ(split->Invoke(obj.get(), args).AsString(), QStringLiteral("a"));
    // The value written back has the parameter's type, and 10 plus the three items makes 13.
    EXPECT_EQ(args[1].VType(), varInteger);
    EXPECT_EQ(args[1].AsInteger(), 13);
    EXPECT_EQ(args[2].AsInteger(), 3);
    // A const parameter is not written back.
    EXPECT_EQ(args[0].AsString(), QStringLiteral("a,b,c"));

    // A reference argument is written through to the value it refers to.
    Variant callerVar("mixed");
    std::vector<Variant> refArgs{Variant::Reference(&callerVar)};
    OwnMethod(TReflBase::StaticClass(), "Rename")->Invoke(obj.get(), refArgs);
    EXPECT_EQ(callerVar.AsString(), QStringLiteral("MIXED"));
    // The argument is still the reference; the new text went to callerVar and did not replace it.
    EXPECT_TRUE(refArgs[0].IsRef());

    // Virtual dispatch and functions taking the instance.
    obj->FName = QStringLiteral("ab");
    // The method is described on TReflBase, but the call is virtual and the object is a
    // TReflDerived, so the override answers.
    EXPECT_EQ(Call(OwnMethod(TReflBase::StaticClass(), "Kind"), obj.get(), {}).AsString(),
              QStringLiteral("derived"));
    EXPECT_EQ(Call(OwnMethod(TReflBase::StaticClass(), "Describe"), obj.get(), {3}).AsString(),
              QStringLiteral("ababab"));
}

TEST(Reflection, ClassMethodsAndConstructorsRunOnTheClass) {
    std::vector<Variant> one{21};
    EXPECT_EQ(OwnMethod(TReflBase::StaticClass(), "Twice")
                  ->InvokeOnClass(TReflBase::StaticClass(), one)
                  .AsInteger(),
              42);
    std::vector<Variant> none;
    // The method is described on TReflBase and told of the class it is invoked on, so the answer
    // is the name of TReflPlain.
    EXPECT_EQ(OwnMethod(TReflBase::StaticClass(), "NameOfClass")
                  ->InvokeOnClass(TReflPlain::StaticClass(), none)
                  .AsString(),
              QStringLiteral("TReflPlain"));
    const auto className = GetMethods(TReflPlain::StaticClass(), u"ClassName");
    ASSERT_EQ(className.size(), 1u);
    EXPECT_EQ(className[0]->InvokeOnClass(TReflDerived::StaticClass(), none).AsString(),
              QStringLiteral("TReflDerived"));

    // The virtual constructor builds the class it is invoked on.
    const std::size_t live = LiveObjectCount();
    // TReflPlain describes no constructor, so this one comes from an ancestor, and it must still
    // build a TReflPlain.
    const TMethodInfo* create = GetMethods(TReflPlain::StaticClass(), u"Create")[0];
    TObject* made = VariantToObject(create->InvokeOnClass(TReflPlain::StaticClass(), none));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), TReflPlain::StaticClass());
    std::vector<Variant> noArgs;
    // Frees the object through its described method. made dangles from here on, and the live count
    // shows that the object is gone.
    GetMethods(TReflPlain::StaticClass(), u"Free")[0]->Invoke(made, noArgs);
    EXPECT_EQ(LiveObjectCount(), live);

    std::vector<Variant> named{7, Variant("seven")};
    // No class is passed, and the constructor makes an object of the class that described it.
    // Nothing owns the result, so it is freed by hand at the end.
    auto* built = static_cast<TReflBase*>(
        VariantToObject(OwnMethod(TReflBase::StaticClass(), "CreateNamed")->InvokeOnClass(nullptr, named)));
    EXPECT_EQ(built->FTag, 7);
    EXPECT_EQ(built->FName, QStringLiteral("seven"));
    TObject::Free(built);
}

// Each wrong call must end in its own exception before the target function runs: no instance, an
// instance of an unrelated class, a wrong number of arguments, and an instance method called on a
// class.
TEST(Reflection, InvalidCallsRaiseInsteadOfCrashing) {
    auto base = Make<TReflBase>();
    TObject stranger;
    const TMethodInfo* kind = OwnMethod(TReflBase::StaticClass(), "Kind");
    std::vector<Variant> none, two{1, 2};
    EXPECT_THROW(kind->Invoke(nullptr, none), EAccessViolation);
    EXPECT_THROW(kind->Invoke(&stranger, none), EInvalidCast);
    EXPECT_THROW(kind->Invoke(base.get(), two), EArgumentException);
    EXPECT_THROW(kind->InvokeOnClass(TReflBase::StaticClass(), none), EInvalidOperation);
    const TPropertyInfo* next = GetProperty(TReflBase::StaticClass(), u"Next");
    // An integer is accepted as an object reference only if a live object has that address.
    EXPECT_THROW(next->SetValue(base.get(), Variant::FromInt64(12345)), EInvalidCast);  // not an object
    EXPECT_THROW(next->SetValue(base.get(), ObjectToVariant(&stranger)), EInvalidCast); // wrong class
    // Count was described without a setter.
    EXPECT_THROW(GetProperty(TReflBase::StaticClass(), u"Count")->SetValue(base.get(), 1), EPropertyError);
    // The same holds for class references: a number that is no known class is refused.
    EXPECT_THROW(VariantToClass(Variant::FromInt64(8)), EInvalidCast);
}

// ------------------------------------------------------------ values

TEST(Reflection, PropertiesAndFieldsConvertByType) {
    auto obj = Make<TReflBase>();
    auto other = Make<TReflDerived>();
    const TClass cls = TReflBase::StaticClass();
    // in is what gets assigned and out is what a read must give afterwards, in the property's own
    // type. The text 12 comes back as the integer 12, for instance.
    struct Row {
        const char* prop;
        Variant in;
        Variant out;
    } rows[] = {
        {"Name", Variant("abc"), Variant("abc")},
        {"Tag", Variant("12"), Variant(12)},
        {"Ratio", Variant(1.5f), Variant(1.5)},
        {"Color", Variant("RCBLUE"), Variant(2)}, // names are accepted
        {"Color", Variant(1), Variant(1)},
        {"Colors", Variant(5), Variant(5)},
        {"Days", Variant(0x180), Variant(0x180)},
        {"Visible", Variant(1), Variant(true)},
        {"Data", Variant::Null(), Variant::Null()},
        {"Next", ObjectToVariant(other.get()), ObjectToVariant(other.get())},
        {"Next", Variant::FromInt64(0), Variant::FromInt64(0)},
    };
    // The rows run in order on one object, so a later row for the same property replaces the
    // earlier value; Next ends up null in this way.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prop);
        const TPropertyInfo* p = GetProperty(cls, QString::fromLatin1(row.prop));
        p->SetValue(obj.get(), row.in);
        const Variant got = p->GetValue(obj.get());
        // The type is compared as well, because the text 12 and the integer 12 look the same as
        // strings.
        EXPECT_EQ(got.VType(), row.out.VType());
        EXPECT_EQ(got.AsString(), row.out.AsString());
    }
    // A set converts to an integer with one bit for each ordinal: 5 is bits 0 and 2, rcRed and
    // rcBlue.
    EXPECT_EQ(obj->FColors, (TReflColors{rcRed, rcBlue}));
    // 0x180 is bits 7 and 8. Hol1 has ordinal 7 and Hol2 has 8, so the value reaches into the
    // second byte of the set.
    EXPECT_TRUE(obj->FDays.Contains(TReflDay::Hol1));

    // Dynamic arrays travel as variant arrays.
    const TPropertyInfo* list = GetProperty(cls, u"List");
    // Elements are converted one by one, so the text 8 becomes an integer beside the 7.
    list->SetValue(obj.get(), Variant::ArrayOf({7, Variant("8")}));
    EXPECT_EQ(obj->FList, (std::vector<int>{7, 8}));
    EXPECT_EQ(list->GetValue(obj.get()).ArrayItems().size(), 2u);

    // The default indexed property, through its accessors.
    const TIndexedPropertyInfo* items = GetDefaultIndexedProperty(cls);
    const Variant index[] = {Variant(2)};
    // Replaces the 30 at index 2.
    items->SetValue(obj.get(), index, Variant(99));
    EXPECT_EQ(obj->FItems[2], 99);
    EXPECT_EQ(items->GetValue(obj.get(), index).AsInteger(), 99);

    // Fields.
    const TFieldInfo* tag = GetField(TReflPlain::StaticClass(), u"FTag");
    // The field is found through TReflPlain but belongs to TReflBase, so an object of the base
    // class will do. Its protected visibility does not stop the write.
    tag->SetValue(obj.get(), Variant(5));
    EXPECT_EQ(obj->FTag, 5);
    EXPECT_EQ(tag->GetValue(obj.get()).AsInteger(), 5);
}

TEST(Reflection, RecordsAreCopiedAtEveryBoundary) {
    auto obj = Make<TReflBase>();
    obj->FOrigin = {1, 2, QStringLiteral("origin")};
    const TPropertyInfo* origin = GetProperty(TReflBase::StaticClass(), u"Origin");

    // A read gives a private copy: changing it leaves the object alone...
    Variant v = origin->GetValue(obj.get());
    // held gives a read-only view of the record inside v, and v has to stay alive while it is
    // used.
    const TRecordValue* held = VariantRecord(v);
    ASSERT_NE(held, nullptr);
    // A second, independent copy, the one that is changed below. The object, v and copy can now be
    // told apart.
    TRecordValue copy = *held;
    const TRecordInfo* info = copy.Type();
    info->GetField(u"label")->SetRecordValue(copy.Data(), Variant("changed"));
    std::vector<Variant> offset{10, 20};
    // Works on the record at the given address: (1, 2) moved by (10, 20) becomes (11, 22).
    info->GetMethods(u"Offset")[0]->InvokeOnRecord(copy.Data(), offset);
    EXPECT_EQ(obj->FOrigin.Label, QStringLiteral("origin"));
    // The changes to copy reached neither the object nor the record held in v.
    EXPECT_EQ(held->As<TReflPoint>().Label, QStringLiteral("origin"));
    EXPECT_EQ(copy.As<TReflPoint>().X, 11);
    EXPECT_EQ(copy.As<TReflPoint>().Label, QStringLiteral("changed"));

    // ...until it is written back, which copies it in.
    origin->SetValue(obj.get(), RecordToVariant(copy));
    EXPECT_EQ(obj->FOrigin.Y, 22);
    EXPECT_EQ(obj->FOrigin.Label, QStringLiteral("changed"));
    // The write-back copied the record, so a later change to copy leaves the object's X at 11.
    info->GetField(u"X")->SetRecordValue(copy.Data(), Variant(0));
    EXPECT_EQ(obj->FOrigin.X, 11);

    // Made from nothing: zero-initialised; record constructors and methods.
    TRecordValue zero(info);
    EXPECT_EQ(zero.As<TReflPoint>().X, 0);
    EXPECT_TRUE(zero.As<TReflPoint>().Label.isEmpty());
    std::vector<Variant> xy{3, 4};
    // There is no record yet to work on, so the address is null and the new record is returned in
    // the Variant.
    Variant made = info->GetMethods(u"Create")[0]->InvokeOnRecord(nullptr, xy);
    std::vector<Variant> none;
    // The stored record is reached through a const pointer while the call takes a plain one. Sum
    // is a const function, so nothing is modified; 3 + 4 gives 7.
    EXPECT_EQ(info->GetMethods(u"Sum")[0]
                  ->InvokeOnRecord(const_cast<void*>(VariantRecord(made)->Data()), none)
                  .AsInteger(),
              7);

    // A number has no conversion to a record, so the assignment raises and stores nothing sensible
    // to read back.
    EXPECT_THROW(origin->SetValue(obj.get(), Variant(1)), EVariantTypeCastError);
    EXPECT_EQ(info->Fields().size(), 3u);
    EXPECT_EQ(info->Size(), int(sizeof(TReflPoint)));
}

TEST(Reflection, EnumerationsAndSetsByNameAndSize) {
    const TTypeInfo* color = TypeOf<TReflColor>();
    EXPECT_EQ(color->Kind, TTypeKind::tkEnumeration);
    EXPECT_EQ(color->EnumType->ElementNames, (QStringList{"rcRed", "rcGreen", "rcBlue"}));
    EXPECT_EQ(color->EnumType->MaxValue(), 2);
    // Names are matched without regard to case, and an unknown name gives -1.
    EXPECT_EQ(GetEnumValue(color, QStringLiteral("RcGreen")), 1);
    EXPECT_EQ(GetEnumValue(color, QStringLiteral("rcPink")), -1);
    EXPECT_EQ(GetEnumName(color, 2), QStringLiteral("rcBlue"));
    // An ordinal past the last element gives an empty name and no exception.
    EXPECT_EQ(GetEnumName(color, 3), QString());
    // Booleans share the enumeration kind, so code that must treat them apart has to ask
    // IsBoolean.
    EXPECT_FALSE(color->IsBoolean());
    EXPECT_TRUE(TypeOf<bool>()->IsBoolean());
    EXPECT_EQ(TypeOf<bool>()->EnumType->ElementNames, (QStringList{"False", "True"}));

    struct Row {
        const TTypeInfo* set;
        const char* name;
        int size;
        const TTypeInfo* element;
    } rows[] = {
        {TypeOf<TReflColors>(), "TReflColors", 1, color},
        {TypeOf<TReflDays>(), "TReflDays", 2, TypeOf<TReflDay>()},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.set->Kind, TTypeKind::tkSet);
        EXPECT_EQ(row.set->Name, QString::fromLatin1(row.name));
        EXPECT_EQ(row.set->SetType->Size, row.size);
        EXPECT_EQ(row.set->Size, row.size);
        // A set refers to the enumeration description of its elements, not to their general type
        // descriptor, hence the EnumType on the right.
        EXPECT_EQ(row.set->SetType->ElementType, row.element->EnumType);
    }
}

TEST(Reflection, PublishedListIsInheritedFilteredAndSorted) {
    // Reduces a list to its names in their given order, so one comparison checks content and
    // sorting together.
    auto names = [](const std::vector<const TPropertyInfo*>& list) {
        QStringList out;
        for (const TPropertyInfo* p : list) out << p->Name();
        return out;
    };
    // The order is alphabetical, not that of declaration, where Name came first. Count, Origin and
    // List are missing because they are only public.
    EXPECT_EQ(names(GetPropList(TReflBase::StaticClass())),
              (QStringList{"Color", "Colors", "Data", "Days", "Name", "Next", "OnChange", "OnKey", "Ratio",
                           "Tag", "Visible"}));
    // A class that describes nothing lists its ancestors'; a redeclared
    // property appears once, as the most derived class declares it.
    const auto derived = GetPropList(TReflPlain::StaticClass());
    EXPECT_EQ(names(derived), (QStringList{"Color", "Colors", "Data", "Days", "Extra", "Name", "Next",
                                           "OnChange", "OnKey", "Ratio", "Tag", "Visible"}));
    // The nearest declaration wins: TReflDerived redeclares Tag without a setter, which hides the
    // writable one of TReflBase.
    EXPECT_FALSE(GetPropInfo(TReflPlain::StaticClass(), u"tag")->IsWritable());
    EXPECT_EQ(GetPropInfo(TReflPlain::StaticClass(), u"Count"), nullptr); // public, not published

    // Kinds combine as bits in a mask. Visible passes because Boolean is an enumeration, but
    // Colors and Days are sets and stay out.
    const TTypeKinds ordinals = TypeKindBit(TTypeKind::tkInteger) | TypeKindBit(TTypeKind::tkEnumeration);
    EXPECT_EQ(names(GetPropList(TReflPlain::StaticClass(), ordinals)),
              (QStringList{"Color", "Extra", "Tag", "Visible"}));
}

// Serves only as a recognisable code address. It is never called, so it need not match the
// parameters of the events it is assigned to.
void EventHandlerCode() {}

TEST(Reflection, PublishedTypedAccessAndEvents) {
    auto obj = Make<TReflBase>();
    const TClass cls = TReflBase::StaticClass();
    SetOrdProp(obj.get(), GetPropInfo(cls, u"Visible"), 1);
    EXPECT_TRUE(obj->FVisible);
    EXPECT_EQ(GetOrdProp(obj.get(), GetPropInfo(cls, u"Visible")), 1);
    // 6 is bits 1 and 2, rcGreen and rcBlue.
    SetOrdProp(obj.get(), GetPropInfo(cls, u"Colors"), 6);
    EXPECT_EQ(GetOrdProp(obj.get(), GetPropInfo(cls, u"Colors")), 6);
    SetStrProp(obj.get(), GetPropInfo(cls, u"Name"), QStringLiteral("n"));
    EXPECT_EQ(GetStrProp(obj.get(), GetPropInfo(cls, u"Name")), QStringLiteral("n"));
    SetFloatProp(obj.get(), GetPropInfo(cls, u"Ratio"), 0.25);
    // 0.25 is exact in binary, so comparing for equality is sound.
    EXPECT_EQ(GetFloatProp(obj.get(), GetPropInfo(cls, u"Ratio")), 0.25);

    // Event properties read and write method references, through accessor
    // functions or straight into the member.
    const TMethod handler{&EventHandlerCode, obj.get()};
    for (const char16_t* name : {u"OnChange", u"OnKey"}) {
        const TPropertyInfo* p = GetPropInfo(cls, QStringView(name));
        ASSERT_TRUE(p->IsEvent());
        SetMethodProp(obj.get(), p, handler);
        EXPECT_EQ(GetMethodProp(obj.get(), p).Code, handler.Code);
        EXPECT_EQ(GetMethodProp(obj.get(), p).Data, handler.Data);
        // A method reference has no Variant form, so the general read raises and events go through
        // GetMethodProp.
        EXPECT_THROW(p->GetValue(obj.get()), EPropertyError);
    }
    EXPECT_EQ(obj->FOnKey.Code, &EventHandlerCode);
    const TMethodSignature* sig = GetPropInfo(cls, u"OnKey")->PropertyType()->Signature;
    ASSERT_EQ(sig->Params.size(), 3u);
    EXPECT_EQ(sig->Params[1].Name, QStringLiteral("Key"));
    // The flags follow from the C++ types in the event's signature: int& is var and const QString&
    // is const.
    EXPECT_TRUE(sig->Params[1].IsVar());
    EXPECT_TRUE(sig->Params[2].IsConst());
    EXPECT_EQ(sig->Params[0].Type, TypeOf<TObject*>());
    // Null again stands for no result.
    EXPECT_EQ(sig->ResultType, nullptr);
}

// Name lookup ignores case for the letters A to Z only, so the outcome is the same under any
// locale.
TEST(Reflection, NamesFoldAsciiOnly) {
    EXPECT_TRUE(SameName(u"TStringList", u"tstringlist"));
    EXPECT_FALSE(SameName(u"Straße", u"STRASSE"));
    EXPECT_FALSE(SameName(u"É", u"é")); // no locale rules
    // Names that are equal apart from case must share a hash, or a hashed lookup would miss them.
    EXPECT_EQ(NameHash(u"AbC"), NameHash(u"aBc"));
    // By raw character codes the capital B would come before the small a; folding case first
    // restores the alphabetical order.
    EXPECT_LT(CompareNames(u"alpha", u"Beta"), 0);
    EXPECT_EQ(CompareNames(u"Same", u"SAME"), 0);
}
