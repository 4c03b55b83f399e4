// Host classes used from Base Language scripts through the type-information
// bridge alone: one fixture class with every kind of member, described by
// the reflection layer and registered by the extended definition.

#include "base_language_support.h"
#include "engine/record_wrapper.h"
#include "engine/type_info_bridge.h"
#include "languages/product_scripter.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/reflection_builder.h"
#include "tests/support/case_names.h"

#include <gtest/gtest.h>

namespace kv::test {

// The order matters: scripts see the ordinals 0, 1 and 2, and a set of these has one mask bit for
// each. Mask 5 is bits 0 and 2, that is baNone and baRight.
enum class TBridgeAlign { baNone, baLeft, baRight };
// The pointer parameter gives each described type its own overload.
const TTypeInfo* KvTypeInfo(const TBridgeAlign*);
using TBridgeOptions = TSet<TBridgeAlign, 1>;
const TTypeInfo* KvTypeInfo(const TBridgeOptions*);

// It has no constructor, so a brace list such as {2, 5, "p"} fills the fields in declaration
// order. Reordering them would change what those lists mean.
struct TBridgePoint {
    int X = 0;
    int Y = 0;
    QString Label;
    int Sum() const { return X + Y; }
    // Changes the record in place, so a script sees the effect only on the copy it calls this on:
    // (2, 5) moved by (1, 1) becomes (3, 6), whose Sum is 9.
    void Offset(int dx, int dy) {
        X += dx;
        Y += dy;
    }
};
const TTypeInfo* KvTypeInfo(const TBridgePoint*);

// The data members are public so that the description below can take their addresses and the tests
// can compare them directly with what scripts wrote.
class TBridgeFoo : public TPersistent {
    KV_OBJECT(TBridgeFoo, TPersistent)
public:
    TBridgeFoo() = default;
    // The second overload of Create for scripts: TBridgeFoo.Create(9) gives an object whose Count
    // is 9.
    explicit TBridgeFoo(int count) : FCount(count) {}

    // QStringList::value returns an empty string for an index out of range, so a bad index raises
    // nothing here.
    QString GetItem(int index) const { return FItems.value(index); }
    // An index out of range is ignored; the list never grows through this setter.
    void SetItem(int index, const QString& value) {
        if (index >= 0 && index < FItems.size()) FItems[index] = value;
    }
    // Computed from the indexes, with nothing stored, so the result shows that both arrived and in
    // which order: Cells[3, 4] is "3:4".
    QString GetCell(int row, int col) const { return QStringLiteral("%1:%2").arg(row).arg(col); }
    // The added 100 tells the overloads apart: Add(1) is 101, while Add(1, 2) is 3.
    int Add(int a) { return a + 100; }
    int Add(int a, int b) { return a + b; }
    // Hands back three results at once to exercise by-reference arguments. 'a,b,c' gives first =
    // "a", count = 3 and returns "c". An empty text still splits into one empty part, so count is
    // 1.
    QString Split(const QString& text, QString& first, int& count) {
        const QStringList parts = text.split(u',');
        first = parts.value(0);
        count = static_cast<int>(parts.size());
        return parts.value(parts.size() - 1);
    }
    int Hidden() { return 1; }
    static QString Version() { return QStringLiteral("1.0"); }
    // The caller owns the new object; the script case that uses it calls Free.
    static TBridgeFoo* Make(int count) { return new TBridgeFoo(count); }

    QString Caption;
    int FCount = 0;
    int Tag = 0;
    TBridgeAlign Align = TBridgeAlign::baNone;
    TBridgeOptions Options;
    // Position and Origin share a type but are registered differently, one as a property and one
    // as a field, so that both routes for records are covered.
    TBridgePoint Position;
    TBridgePoint Origin;
    QStringList FItems{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
};

// The names stand in ordinal order and must follow the enum. A script's 'baRight' becomes 2 by its
// place in this list.
KV_REFLECT_ENUM(TBridgeAlign, "baNone", "baLeft", "baRight")
KV_REFLECT_SET(TBridgeOptions)
KV_REFLECT_RECORD(TBridgePoint) {
    r.Field("X", &TBridgePoint::X);
    r.Field("Y", &TBridgePoint::Y);
    r.Field("Label", &TBridgePoint::Label);
    r.Method("Offset", &TBridgePoint::Offset, {"DX", "DY"});
    r.Method("Sum", &TBridgePoint::Sum);
}

KV_REFLECT(TBridgeFoo) {
    // Both constructors share the name Create, so the number of arguments selects between them.
    c.Constructor<>("Create");
    c.Constructor<int>("Create", {"ACount"});
    // Caption, Align and Options are the published members. The published definition takes these
    // three and no others from this class, so changing a visibility here changes the list that
    // test expects.
    c.Published("Caption", &TBridgeFoo::Caption, &TBridgeFoo::Caption);
    // No setter is given, so a script that assigns Count gets "cannot be written", while the C++
    // side can still set FCount.
    c.Property("Count", &TBridgeFoo::FCount);
    c.Property("Align", &TBridgeFoo::Align, &TBridgeFoo::Align, mvPublished);
    c.Property("Options", &TBridgeFoo::Options, &TBridgeFoo::Options, mvPublished);
    c.Property("Position", &TBridgeFoo::Position, &TBridgeFoo::Position);
    c.Field("Tag", &TBridgeFoo::Tag);
    c.Field("Origin", &TBridgeFoo::Origin);
    // Items ends up as the entry's default property.
    c.IndexedProperty("Items", &TBridgeFoo::GetItem, &TBridgeFoo::SetItem, {"Index"}, true);
    // Two index names make IndexCount 2, and the null setter makes the property read-only.
    c.IndexedProperty("Cells", &TBridgeFoo::GetCell, nullptr, {"Row", "Col"});
    // The cast is needed to pick one overload; the plain address of Add would be ambiguous.
    c.Method("Add", static_cast<int (TBridgeFoo::*)(int)>(&TBridgeFoo::Add), {"A"});
    c.Method("Add", static_cast<int (TBridgeFoo::*)(int, int)>(&TBridgeFoo::Add), {"A", "B"});
    // First is a plain name and Count is marked Out, yet both become moVar arguments in the
    // registry, as C++ takes both by reference.
    c.Method("Split", &TBridgeFoo::Split, {"Text", "First", Out("Count")});
    // Protected, so that the definition test can check that such a method gets no entry.
    c.Method("Hidden", &TBridgeFoo::Hidden, {}, mvProtected);
    c.ClassMethod("Version", &TBridgeFoo::Version);
    c.ClassMethod("Make", &TBridgeFoo::Make, {"ACount"});
}

namespace {

// A scripter with the fixture class defined by the extended definition and
// one instance registered as the global object Foo.
class TypeInfoBridge : public ::testing::Test {
protected:
    // The full definition comes before AddObject, so the scripter already knows the class when Foo
    // is added. The object is passed by address: scripts work on FFoo itself, and its starting
    // values are the ones the cases below expect.
    TypeInfoBridge() {
        FFoo.Caption = QStringLiteral("hello");
        FFoo.FCount = 3;
        FFoo.Position = {2, 5, QStringLiteral("p")};
        FScripter.DefineClassByRTTI(TBridgeFoo::StaticClass());
        FScripter.AddObject(QStringLiteral("Foo"), &FFoo);
    }
    // Wraps the statements in a program and returns its Result as text. Through Foo the class is
    // known at compile time; o is an untyped variable, so the same access is resolved at run time.
    // Only q has the record type, which is what makes record methods reachable.
    QString Run(const QString& body) {
        FScripter.CurrentScript()->SetSourceText(
            QStringLiteral("var o, p, s, n; q: TBridgePoint;\r\nbegin\r\n  o := Foo;\r\n") + body +
            QStringLiteral("\r\nend."));
        return ScriptValueToString(FScripter.Execute());
    }
    // "Class: message" of the error the statements raise.
    QString ErrorOf(const QString& body) {
        // The cuts depend on their order. The heading line goes first, then the source position
        // and the instruction are cut off, and last only the first remaining line is kept. Taking
        // the first line at the start would return the heading.
        try {
            Run(body);
        } catch (const Exception& e) {
            // The message without its frame and the source position.
            return e.Message()
                .section(QStringLiteral("\r\n"), 1)
                .section(QStringLiteral(".\r\nSource position"), 0, 0)
                .section(QStringLiteral(" when evaluating instruction"), 0, 0)
                .section(QStringLiteral("\r\n"), 0, 0);
        }
        // Reached when nothing was raised. The empty text differs from every expected message, so
        // a missing error fails the comparison.
        return QString();
    }

    // Declared before FScripter so that it is destroyed after it, as the scripter has its address
    // registered.
    TBridgeFoo FFoo;
    TBaseScripter FScripter;
};

TEST(TypeInfoBridgeDefinition, EntriesComeBeforeTheirAncestorsAndHoldCopiesOfTheirMembers) {
    // A bare class list with no scripter behind it, so the count below holds only what this one
    // definition adds.
    TsxClasses classes(nullptr);
    classes.DefineClass(TBridgeFoo::StaticClass(), TDefineClassOptions());
    // The class, its two ancestors and the record type of Position. The exact count also shows
    // that the enum and the set get no entries.
    ASSERT_EQ(classes.Count(), 4);
    EXPECT_EQ(classes.Items(0)->Name(), QStringLiteral("TBridgeFoo"));
    EXPECT_EQ(classes.Items(1)->Name(), QStringLiteral("TPersistent"));
    EXPECT_EQ(classes.Items(2)->Name(), QStringLiteral("TObject"));
    EXPECT_EQ(classes.Items(3)->Name(), QStringLiteral("TBridgePoint")); // the record of a property
    TsxClass* entry = classes.ClassByName(QStringLiteral("TBridgeFoo"));
    EXPECT_EQ(entry->AncestorName(), QStringLiteral("TPersistent"));
    EXPECT_TRUE(entry->MethodByName(QStringLiteral("Assign")));    // TPersistent's
    EXPECT_TRUE(entry->MethodByName(QStringLiteral("ClassName"))); // TObject's
    EXPECT_FALSE(entry->MethodByName(QStringLiteral("Hidden")));   // protected
    // Overloads stand as one method reaching every overload.
    const TsxMethod* add = entry->MethodByName(QStringLiteral("Add"));
    // The single method takes the longest overload's 2 arguments and marks 1 as optional, so calls
    // with 2 - 1 = 1 up to 2 arguments are accepted.
    EXPECT_EQ(add->ArgCount(), 2);
    EXPECT_EQ(add->DefArgCount(), 1);
    const TsxMethod* split = entry->MethodByName(QStringLiteral("Split"));
    // One bit for each argument, counted from 0: First is bit 1 and Count is bit 2, so the mask is
    // 2 + 4 = 6. Text, at bit 0, is passed by value.
    EXPECT_EQ(split->ByRefArgMask(), 6u);
    EXPECT_EQ(split->ArgDefs().Items(1)->Modifier(), moVar);
    EXPECT_EQ(split->ArgDefs().Items(2)->Modifier(), moVar);
    EXPECT_EQ(split->ArgDefs().Items(0)->DataTypeName(), QStringLiteral("string"));
    EXPECT_EQ(entry->DefaultProperty(), entry->PropertyByName(QStringLiteral("Items")));
    EXPECT_EQ(entry->PropertyByName(QStringLiteral("Cells"))->IndexCount(), 2);
    // A record-typed property defines its record type, a record-typed field
    // does not (the property defined it here already).
    TsxClass* point = classes.ClassByName(QStringLiteral("TBridgePoint"));
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->MethodByName(QStringLiteral("Offset")));
    // The record's description lists no Create. The definition adds it, so that scripts can make a
    // record with TBridgePoint.Create.
    EXPECT_EQ(point->MethodByName(QStringLiteral("Create"))->Proc().Code, &ScrCreateRecord);
    // Scripts hold a record inside a wrapper object, so the wrapper's class stands as the
    // property's class.
    EXPECT_EQ(entry->PropertyByName(QStringLiteral("Position"))->PropertyClass(),
              TGenericRecordWrapper::StaticClass());
}

TEST_F(TypeInfoBridge, RedefinitionKeepsIncludesOrOverwrites) {
    // One member is removed and one foreign member added, as marks that show what each
    // redefinition mode does to an existing entry.
    TsxClass* entry = FScripter.ClassByName(QStringLiteral("TBridgeFoo"));
    entry->RemoveProperty(QStringLiteral("Caption"));
    entry->DefineMethod(QStringLiteral("Extra"), 0, tkNone, nullptr, {}, false);
    // roNone hands back the existing entry untouched, so the removed Caption stays away.
    EXPECT_EQ(FScripter.DefineClassByRTTI(TBridgeFoo::StaticClass(), roNone), entry);
    EXPECT_FALSE(entry->PropertyByName(QStringLiteral("Caption")));
    // roInclude adds what is missing and leaves the rest, so Caption returns and Extra survives.
    FScripter.DefineClassByRTTI(TBridgeFoo::StaticClass(), roInclude);
    EXPECT_TRUE(entry->PropertyByName(QStringLiteral("Caption")));
    EXPECT_TRUE(entry->MethodByName(QStringLiteral("Extra")));
    // roOverwrite drops what the description does not have, here Extra. The same pointer is used
    // afterwards, so the entry must be refilled in place and not replaced.
    FScripter.DefineClassByRTTI(TBridgeFoo::StaticClass(), roOverwrite);
    EXPECT_FALSE(entry->MethodByName(QStringLiteral("Extra")));
    EXPECT_TRUE(entry->MethodByName(QStringLiteral("Assign"))); // copied from the ancestor again
    // An alias is a descendant of the class's own entry.
    TsxClass* alias = FScripter.DefineClassByRTTI(TBridgeFoo::StaticClass(), QStringLiteral("TFooAlias"));
    // The alias has an entry of its own but still reaches Split, which comes from the entry it
    // descends from.
    EXPECT_EQ(alias->Ancestor(), entry);
    EXPECT_TRUE(alias->MethodByName(QStringLiteral("Split")));
}

// Body goes into the program that Run builds and must set Result; Expected is that Result as text.
struct TScriptCase {
    const char* Body;
    const char* Expected;
};

// Each case gets a fresh fixture, so one that writes to Foo cannot disturb the next.
class TypeInfoBridgeScripts : public TypeInfoBridge, public ::testing::WithParamInterface<TScriptCase> {};

TEST_P(TypeInfoBridgeScripts, ReachTheHostObject) {
    EXPECT_EQ(Run(QString::fromUtf8(GetParam().Body)), QString::fromUtf8(GetParam().Expected))
        << GetParam().Body;
}

INSTANTIATE_TEST_SUITE_P(
    Members, TypeInfoBridgeScripts,
    ::testing::Values(
        // Bound (the class is known) and late-bound (through a variant).
        TScriptCase{"Result := Foo.Caption + '/' + o.Caption + '/' + IntToStr(o.Count);", "hello/hello/3"},
        TScriptCase{"o.Caption := 'x'; Foo.Tag := 7; Result := Foo.Caption + IntToStr(o.Tag);", "x7"},
        TScriptCase{"Result := o.Items[1] + Foo.Items[2] + o.Cells[3, 4];", "bc3:4"},
        TScriptCase{"o.Items[0] := 'z'; Result := Foo.Items[0];", "z"},
        TScriptCase{"Result := IntToStr(o.Add(1)) + ' ' + IntToStr(Foo.Add(1, 2));", "101 3"},
        TScriptCase{"s := ''; n := 0; p := o.Split('a,b,c', s, n); Result := p + s + IntToStr(n);", "ca3"},
        TScriptCase{"p := TBridgeFoo.Create(9); Result := IntToStr(p.Count) + TBridgeFoo.Version; p.Free;",
                    "91.0"},
        TScriptCase{"p := TBridgeFoo.Make(4); n := TBridgeFoo.Create; "
                    "Result := IntToStr(p.Count + n.Count); p.Free; n.Free;",
                    "4"},
        TScriptCase{"o.Align := 'baRight'; Result := IntToStr(Foo.Align); o.Align := 1; "
                    "Result := Result + IntToStr(o.Align);",
                    "21"},
        // A set is written as its mask or its elements, and read as its elements.
        TScriptCase{"o.Options := 5; p := o.Options; Result := IntToStr(Length(p)) + IntToStr(p[0]) + IntToStr(p[1]);",
                    "202"},
        // Records: every read is a copy; writing the wrapper back changes the host.
        TScriptCase{"p := o.Position; p.X := 10; Result := IntToStr(o.Position.X) + ' ' + IntToStr(p.X); "
                    "o.Position := p; Result := Result + ' ' + IntToStr(Foo.Position.X);",
                    "2 10 10"},
        // Record methods are reached through a variable of the record type.
        TScriptCase{"q := o.Position; q.Offset(1, 1); Result := IntToStr(q.Sum) + q.Label;", "9p"},
        TScriptCase{"p := TBridgePoint.Create; p.Y := 4; o.Origin := p; Result := IntToStr(o.Origin.Y);",
                    "4"}),
    NameCasesBy(&TScriptCase::Body));

TEST_F(TypeInfoBridge, HostValuesChangedByScriptsReachTheHost) {
    // The results are checked on the C++ members and not through a script, so a value kept only on
    // the script side would be noticed.
    Run("o.Caption := 'set'; o.Items[2] := 'q'; o.Align := 'baLeft'");
    EXPECT_EQ(FFoo.Caption, QStringLiteral("set"));
    EXPECT_EQ(FFoo.FItems.value(2), QStringLiteral("q"));
    EXPECT_EQ(FFoo.Align, TBridgeAlign::baLeft);
}

TEST_F(TypeInfoBridge, ErrorTexts) {
    // The wording follows the syntax used: a read of an unknown name says "property or method", an
    // assignment "property" and a call with arguments "method". Null and a plain number also
    // differ: Null lacks an object, while 5 is an invalid reference to one.
    const std::pair<const char*, const char*> cases[] = {
        {"n := Null; n.Caption := 1", "Object or Record required to access property: 'Caption'"},
        {"n := Null; n.Add(1)", "Object or Record required to access method: 'Add'"},
        {"n := 5; n.Add(1)", "Invalid object reference"},
        {"n := o.Missing", "Unknown property or method: 'Missing'"},
        {"o.Missing := 1", "Unknown property: 'Missing'"},
        {"o.Missing(1)", "Unknown method: 'Missing'"},
        {"o.Count := 1", "Property 'Count' cannot be written"},
        {"o.Cells[1, 1] := 'x'", "Property 'Cells' cannot be written"},
        {"o.Add := 1", "Assign to method 'Add' is not allowed"},
        {"o.Add(1, 2, 3)", "Too many parameters for method 'Add'. Expected 2 parameters"},
        {"o.Split('a')", "Not enough actual parameters for method 'Split'. Expected 3 parameters"},
        {"o.Add()", "Not enough actual parameters for method 'Add'. Expected 1 to 2 parameters"},
        // A method read as a value is called with no arguments.
        {"n := o.Add", "No overload of 'Add' takes 0 arguments"},
        // Late-bound calls on a record look in the wrapper's own class.
        {"p := o.Position; p.Offset(1, 1)", "Unknown method: 'Offset'"},
        {"n := 12345; o.Origin := n", "Value is not a record of type TBridgePoint"},
        {"o.Align := 'baUp'", "'baUp' is not an element of TBridgeAlign"},
    };
    for (const auto& [body, message] : cases)
        EXPECT_EQ(ErrorOf(QString::fromUtf8(body)), QString::fromUtf8(message)) << body;
    // A registry property whose host property has no accessor of that kind.
    FScripter.ClassByName(QStringLiteral("TBridgeFoo"))
        ->PropertyByName(QStringLiteral("Cells"))
        ->SetSetter({&ScrSetIndexedProperty, &FScripter});
    // With a setter in the registry the "cannot be written" check no longer applies. The call gets
    // as far as the host property, which was described with a null setter, and fails there with
    // another text. The late-bound and the bound route must agree.
    EXPECT_EQ(ErrorOf(QStringLiteral("o.Cells[1, 1] := 'x'")),
              QStringLiteral("Could not find getter or setter for indexed property."));
    EXPECT_EQ(ErrorOf(QStringLiteral("Foo.Cells[1, 1] := 'x'")),
              QStringLiteral("Could not find getter or setter for indexed property."));
}

TEST_F(TypeInfoBridge, RecordWrappersGoWithTheirLastValue) {
    // A warm-up run, so that objects the scripter keeps between runs are already part of the count
    // taken next.
    Run("n := 0; while n < 5 do begin p := o.Position; n := n + 1; end;");
    const std::size_t before = LiveObjectCount();
    // Each of the 2000 rounds reads Position into p and so replaces the wrapper from the round
    // before. If replaced wrappers stayed alive, the count would rise with the rounds.
    Run("n := 0; while n < 2000 do begin p := o.Position; s := p.X; n := n + 1; end;");
    EXPECT_EQ(LiveObjectCount(), before);
}

TEST(TypeInfoBridgeValues, PrepareAndReturnByType) {
    TBaseScripter s;
    TsxVirtualMachine& m = *s.Machine();
    const TTypeInfo* options = TypeOf<TBridgeOptions>();
    // 0x105 is bits 0, 2 and 8. The enum has no element 8, so that bit is dropped and 5 remains.
    EXPECT_EQ(ScrPrepareValue(m, options, TScriptValue(0x105)).AsInteger(), 5);
    // A set literal is the array of its elements' ordinals (or names), and
    // a set reads back as one.
    EXPECT_EQ(ScrPrepareValue(m, options, TScriptValue::ArrayOf({TScriptValue(0), TScriptValue(QStringLiteral("baRight"))}))
                  .AsInteger(),
              5);
    // An empty array is the empty set, not an error.
    EXPECT_EQ(ScrPrepareValue(m, options, TScriptValue::ArrayOf(std::vector<TScriptValue>{})).AsInteger(), 0);
    // The way back: mask 5 becomes an array of two elements, and turning that array into a set
    // gives 5 again.
    const TScriptValue set = ScriptValueOfTyped(options, TScriptValue(5));
    ASSERT_TRUE(set.IsArray());
    EXPECT_EQ(ScriptValueLength(set), 2);
    EXPECT_EQ(ScriptValueToSet(set, options->SetType), 5);
    // A number other than 0 or 1 is still accepted as True, but text that is no boolean raises an
    // exception.
    EXPECT_TRUE(ScrPrepareValue(m, TypeOf<bool>(), TScriptValue(2)).AsBoolean());
    EXPECT_THROW(ScrPrepareValue(m, TypeOf<bool>(), TScriptValue(QStringLiteral("abc"))), Exception);
    // The number is converted to the parameter's type before the call, so the host receives a wide
    // string.
    EXPECT_EQ(ScrPrepareValue(m, TypeOf<WideString>(), TScriptValue(12)).VType(), varOleStr);
    // Integers come back to scripts as 64-bit values even when the host type is int.
    EXPECT_EQ(ScriptValueOfTyped(TypeOf<int>(), TScriptValue(3)).VType(), varInt64);
    EXPECT_EQ(ScriptValueOfTyped(TypeOf<bool>(), TScriptValue(true)).VType(), varBoolean);
    const TScriptValue record =
        ScriptValueOfTyped(TypeOf<TBridgePoint>(), TTypeTraits<TBridgePoint>::ToVariant({1, 2, {}}));
    // Stops the test if no wrapper came back, as the next line dereferences it.
    ASSERT_NE(ScriptValueToRecordWrapper(record), nullptr);
    EXPECT_EQ(ScriptValueToRecordWrapper(record)->GetFieldValue(QStringLiteral("Y")).AsInteger(), 2);
    // A record type reports the kind of a class, in line with the wrapper object that carries it.
    EXPECT_EQ(ScrTypeKind(TypeOf<TBridgePoint>()), tkClass);
    EXPECT_EQ(ScrRecordTypeName(TypeOf<TBridgePoint>()), QStringLiteral("TBridgePoint"));
    EXPECT_EQ(ScrClassOfType(TypeOf<TBridgeFoo*>()), TBridgeFoo::StaticClass());
}

// The published definition: published properties of the admitted kinds,
// the ancestors' included, sorted by name.
TEST(TypeInfoBridgePublished, PublishedPropertiesAreReadThroughTheirRecords) {
    TBaseScripter s;
    TsxClass* entry = s.AddNorvikClass(TBridgeFoo::StaticClass());
    QStringList names;
    for (int i = 0; i < entry->Properties().Count(); ++i) names << entry->Properties().Items(i)->Name();
    // The whole list is compared, so an extra property fails too: Count, Position and Items are
    // not published and must be absent.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Align"), QStringLiteral("Caption"), QStringLiteral("Options")}));
    // This definition brings in published properties only, so a method known from the full
    // definition is not found.
    EXPECT_FALSE(entry->MethodByName(QStringLiteral("Split")));
    TBridgeFoo foo;
    foo.Caption = QStringLiteral("pub");
    s.AddObject(QStringLiteral("Foo"), &foo);
    s.CurrentScript()->SetSourceText(QStringLiteral(
        "begin\r\n  Foo.Align := 'baLeft';\r\n  Result := Foo.Caption + IntToStr(Foo.Align);\r\nend."));
    // "pub" is the Caption set on the C++ side; 1 is the ordinal of 'baLeft', written and read
    // back through the script.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("pub1"));
}

// A class defined from its full description keeps what its ancestor's
// entry got from the published definition.
class TBridgeFooChild : public TBridgeFoo {
    KV_OBJECT(TBridgeFooChild, TBridgeFoo)
};
// The empty description is intended: the class adds no members, so what the test finds on its
// entry must come from the ancestor.
KV_REFLECT(TBridgeFooChild) {}

TEST(TypeInfoBridgePublished, ADescendantDefinedInFullKeepsItsAncestorsPublishedProperties) {
    TBaseScripter s;
    // The order is the point here: the ancestor already has its published entry when the child is
    // defined in full, and that entry must still supply the child's properties.
    s.AddNorvikClass(TBridgeFoo::StaticClass());
    TsxClass* child = s.DefineClassByRTTI(TBridgeFooChild::StaticClass());
    for (const char* name : {"Caption", "Align", "Options"})
        EXPECT_TRUE(child->PropertyByName(QString::fromLatin1(name))) << name;
}

// Forms expose the components every instance owns.
class TBridgeForm : public TComponent {
    KV_OBJECT(TBridgeForm, TComponent)
public:
    using TComponent::TComponent;
};
KV_REFLECT(TBridgeForm) {}

TEST(ScripterFacade, FormsAndGlobals) {
    TBaseScripter s;
    // Given no name on purpose. AddForm registers a form under its own name, so it must refuse
    // this one.
    TBridgeForm unnamed(nullptr);
    try {
        s.AddForm(&unnamed);
        ADD_FAILURE() << "a form without a name was added";
    } catch (const EsxDefinitionError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Definition ERROR\r\nCannot add form without a name"));
    }
    // The refusal comes before the form's class is defined, so a failed AddForm leaves no entry
    // behind.
    EXPECT_FALSE(s.ClassByName(QStringLiteral("TBridgeForm")));

    TBridgeForm main(nullptr), second(nullptr);
    main.SetName(QStringLiteral("MainForm"));
    second.SetName(QStringLiteral("SecondForm"));
    // The form owns the components created with it as owner and frees them, so nothing here
    // deletes them.
    auto* b1 = new TComponent(&main);
    b1->SetName(QStringLiteral("Button1"));
    new TComponent(&main); // unnamed: no property
    auto* b2 = new TComponent(&second);
    // The same name as on the first form. The property belongs to the class, but reading it must
    // find the component of the instance at hand; the tag 42 shows which one was found.
    b2->SetName(QStringLiteral("Button1"));
    b2->SetTag(42);
    s.AddForm(&main);
    // Added under a chosen name through AddObject, not AddForm, and still its Button1 is
    // reachable, since both forms share one class entry.
    s.AddObject(QStringLiteral("Other"), &second);
    TsxClass* form = s.ClassByName(QStringLiteral("TBridgeForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->PropertyByName(QStringLiteral("Button1")));
    EXPECT_TRUE(s.PropertyExists(QStringLiteral("MainForm")));
    s.CurrentScript()->SetSourceText(
        QStringLiteral("var f;\r\nbegin\r\n  f := Other;\r\n  Result := IntToStr(f.Button1.Tag) + "
                       "MainForm.Button1.Name;\r\nend."));
    // 42 is the tag of the second form's button, reached through an untyped variable; "Button1" is
    // the name of the first form's button, reached through MainForm.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("42Button1"));

    s.AddConstant(QStringLiteral("Limit"), TScriptValue(1));
    // Adding a constant again replaces its value without an error, so the script below reads 2.
    s.AddConstant(QStringLiteral("Limit"), TScriptValue(2));
    s.CurrentScript()->SetSourceText(QStringLiteral("begin\r\n  Result := Limit;\r\nend."));
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("2"));
    s.RemoveProperty(QStringLiteral("MainForm"));
    EXPECT_FALSE(s.PropertyExists(QStringLiteral("MainForm")));
    EXPECT_NE(s.SystemLibrary(), nullptr);
}

// Scripters describe what form text and scripts may set on them.
TEST(ScripterFacade, ScriptersPublishTheirOptions) {
    NXOScripter s(nullptr, slPascal);
    QStringList names;
    for (const TPropertyInfo* p : GetPropList(NXOScripter::StaticClass())) names << p->Name();
    // Only the presence of these names is checked, so further published properties do not break
    // the test.
    for (const char* name : {"CallExecHookEvent", "Compiled", "DefaultLanguage", "LibOptions",
                             "SaveCompiledCode", "ShortBooleanEval"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    // The scripter is registered in itself, so the running script changes the options of the
    // scripter that runs it.
    s.AddObject(QStringLiteral("Me"), &s);
    s.CurrentScript()->SetSourceText(QStringLiteral(
        "begin\r\n  Me.SaveCompiledCode := True;\r\n  Me.LibOptions.SourceFileExt := '.kvs';\r\n"
        "  Result := IntToStr(Me.DefaultLanguage) + Me.LibOptions.SourceFileExt;\r\nend."));
    // DefaultLanguage reads as its ordinal, 1 for this scripter made with slPascal. The extension
    // is written and read through the nested LibOptions object.
    EXPECT_EQ(ScriptValueToString(s.Execute()), QStringLiteral("1.kvs"));
    // Checked on the C++ member, to show that the script's assignment reached the scripter itself.
    EXPECT_TRUE(s.SaveCompiledCode);
}

} // namespace
} // namespace kv::test
