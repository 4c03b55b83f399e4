// The type-information bridge: defining a framework-sized class set (170
// classes with their ancestor chains and 20 to 60 described members each)
// into a new scripter's registry from the reflection layer, as a scripter
// is prepared for every timer tick; and late-bound member access from a
// script against the same access bound at compile time.

#include "engine/type_info_bridge.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/reflection_builder.h"
#include "tests/languages/base_language_support.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <random>
#include <string>

using namespace kv;

namespace {

// Builds a synthetic class hierarchy once per process and times its definition into new scripters,
// then times a script that reads a property and calls a method on a real object. THierarchy's
// constructor creates the classes and registers Describe for each; Describe later fills in the
// members, drawing on a seed stored per class. The described members point at three stubs that do
// nothing, since this part defines members and does not call them. RunAccess is separate: it uses
// TBenchTarget, whose members do work.
Variant NoCall(const TMethodInfo&, void*, TClass, std::span<Variant>) {
    return Variant();
}
Variant NoGet(const TPropertyInfo&, TObject*) {
    return Variant();
}
void NoSet(const TPropertyInfo&, TObject*, const Variant&) {}

// A framework-like hierarchy described through the reflection layer.
class THierarchy {
public:
    // The fixed seed makes every run build the same set, so times from different runs can be
    // compared.
    THierarchy() {
        std::mt19937 random(170);
        auto make = [&](const std::string& name, TClass parent) {
            // The name is stored first because TClassInfo is given a pointer to its characters,
            // which has to stay valid as long as the class does.
            FNames.push_back(name);
            FInfos.emplace_back(FNames.back().c_str(), parent, nullptr, nullptr);
            const TClass cls = &FInfos.back();
            // Stored before the reflection is registered, as Describe looks the seed up with at(),
            // which throws for a class that has none.
            FSeeds[cls] = random();
            FReflections.emplace_back(cls, &Describe);
            RegisterReflection(cls, &FReflections.back());
            FClasses.push_back(cls);
            return cls;
        };
        const TClass root = TPersistent::StaticClass();
        TClass component = make("TBenchComponent", root);
        TClass fmxObject = make("TBenchFmxObject", component);
        TClass control = make("TBenchControl", fmxObject);
        TClass styled = make("TBenchStyledControl", control);
        TClass presented = make("TBenchPresentedControl", styled);
        std::vector<TClass> bases{control, styled, presented, component, root};
        // Runs until the five named classes and the generated ones total 170, so i goes from 0 to
        // 164. Every fourth class joins the bases, which deepens the chains: TBenchClass0 makes
        // bases six long and TBenchClass4 seven, so TBenchClass5 takes index 5 % 7 = 5 and
        // descends from TBenchClass0.
        for (int i = 0; FClasses.size() < 170; ++i) {
            TClass cls = make("TBenchClass" + std::to_string(i), bases[std::size_t(i) % bases.size()]);
            if (i % 4 == 0) bases.push_back(cls);
        }
    }
    const std::vector<TClass>& Classes() const { return FClasses; }

private:
    static void Describe(TClassReflection& reflection);

    // Deques, not vectors: growing at the end leaves existing elements where they are, and the
    // classes, names and reflections are held by address elsewhere.
    std::deque<std::string> FNames;
    std::deque<TClassInfo> FInfos;
    std::deque<TClassReflection> FReflections;
    std::vector<TClass> FClasses;
    std::map<TClass, unsigned> FSeeds;
    friend const THierarchy& Hierarchy();
};

// Describe calls this function, so no class may be described while the constructor still runs:
// entering a static's initialization again from within it is undefined.
const THierarchy& Hierarchy() {
    static const THierarchy hierarchy;
    return hierarchy;
}

void THierarchy::Describe(TClassReflection& reflection) {
    static const TBuiltinType types[] = {TBuiltinType::Integer, TBuiltinType::String, TBuiltinType::Double,
                                         TBuiltinType::Boolean, TBuiltinType::Variant};
    const TClass cls = reflection.ClassRef();
    // A generator per class, started from its stored seed, makes the members independent of the
    // order in which classes are described.
    std::mt19937 random(Hierarchy().FSeeds.at(cls));
    TMemberLists& lists = reflection.MutableMembers();
    // Drops the leading T, so TBenchClass7 gets members such as BenchClass7Method0 and
    // BenchClass7Prop3. The class name in each keeps them distinct along an ancestor chain.
    const QString prefix = cls->ClassName().mid(1);
    // random() % 41 gives 0 to 40, hence 20 to 60 members.
    const int members = 20 + int(random() % 41);
    for (int m = 0; m < members; ++m) {
        const TTypeInfo* type = BuiltinTypeInfo(types[random() % 5]);
        // Three of every five members are methods and two are properties: 20 members make 12
        // methods and 8 properties.
        if (m % 5 < 3) {
            TMethodInfo& method = lists.Methods.emplace_back();
            method.FName = prefix + QStringLiteral("Method%1").arg(m);
            method.FOwnerClass = cls;
            // About half of the methods get no return type.
            method.FReturnType = random() % 2 ? type : nullptr;
            method.FInvoker = &NoCall;
            const int args = int(random() % 4);
            // Zero to three parameters; only the second one can be a var parameter, in about one
            // case of five.
            for (int a = 0; a < args; ++a)
                method.FParams.push_back({QStringLiteral("A%1").arg(a), BuiltinTypeInfo(types[random() % 5]),
                                          TParamFlags(a == 1 && random() % 5 == 0 ? pfVar : 0)});
        } else {
            TPropertyInfo& p = lists.Properties.emplace_back();
            p.FName = prefix + QStringLiteral("Prop%1").arg(m);
            p.FOwnerClass = cls;
            p.FType = type;
            p.FGet = &NoGet;
            // About a third of the properties keep no setter.
            if (random() % 3 != 0) p.FSet = &NoSet;
        }
    }
}

// Defining the whole set into a new scripter; the scripter made and freed
// outside the timing.
void BM_DefineClassesByRTTI(benchmark::State& state) {
    // Builds the hierarchy before the loop, so that creating the classes is not timed.
    Hierarchy();
    std::size_t members = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scripter = std::make_unique<test::TBaseScripter>();
        state.ResumeTiming();
        for (TClass cls : Hierarchy().Classes()) {
            TsxClass* entry = scripter->DefineClassByRTTI(cls);
            // Adds up over all passes; the counter below divides by the iterations to give the
            // members per pass.
            members += std::size_t(entry->Methods().Count() + entry->Properties().Count());
        }
        state.PauseTiming();
        scripter.reset();
        state.ResumeTiming();
    }
    state.counters["classes"] = double(Hierarchy().Classes().size());
    state.counters["members"] = double(members) / double(state.iterations());
}
BENCHMARK(BM_DefineClassesByRTTI)->Unit(benchmark::kMillisecond);

// A described class for the access benchmarks.
class TBenchTarget : public TPersistent {
    KV_OBJECT(TBenchTarget, TPersistent)
public:
    int Value = 1;
    int Twice(int x) { return 2 * x; }
};
// These are the names the script in RunAccess uses. Value names the same field twice, once for
// reading and once for writing.
KV_REFLECT(TBenchTarget) {
    c.Property("Value", &TBenchTarget::Value, &TBenchTarget::Value);
    c.Method("Twice", &TBenchTarget::Twice, {"X"});
}

// 1 M property reads and 1 M method calls; the target held in a variant
// (late-bound) or in a variable of its class (bound when compiled).
void RunAccess(benchmark::State& state, const char* declaration) {
    test::TBaseScripter s;
    TBenchTarget target;
    // The class and the object are made known before Compile, as the script text refers to both.
    s.DefineClassByRTTI(TBenchTarget::StaticClass());
    s.AddObject(QStringLiteral("Target"), &target);
    // The declaration fills %1: empty leaves o without a type, ": TBenchTarget" gives it the
    // class, and the rest of the script is the same. Each round adds 1 + 2 * i, so the exact sum
    // is 1,000,002,000,000, beyond 32 bits.
    s.CurrentScript()->SetSourceText(
        QStringLiteral(
            "var i, n; o%1;\r\nbegin\r\n  o := Target;\r\n  n := 0;\r\n"
            "  for i := 1 to 1000000 do\r\n    n := n + o.Value + o.Twice(i);\r\n  Result := n;\r\nend.")
            .arg(QString::fromLatin1(declaration)));
    // Compiled once outside the loop, so the passes time execution alone.
    s.Compile();
    for (auto _ : state) benchmark::DoNotOptimize(s.Execute());
}
void BM_LateBoundAccess(benchmark::State& state) {
    RunAccess(state, "");
}
void BM_BoundAccess(benchmark::State& state) {
    RunAccess(state, ": TBenchTarget");
}
BENCHMARK(BM_LateBoundAccess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundAccess)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
