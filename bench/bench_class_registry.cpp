// Registering a scripter's host classes: 170 classes with their ancestor
// chains and 20 to 60 members of their own, into a new registry, the way a
// scripter is prepared for every timer tick and event fallback.

#include "engine/class_registry.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kv;

namespace {

void Accessor(TsxVirtualMachine&, void*) {}

struct TMethodSpec {
    QString Name;
    int ArgCount;
    TsxTypeKind Result;
    std::vector<QString> ArgNames;
    std::vector<QString> ArgTypes;
    std::vector<std::uint8_t> VarArgs;
};

struct TPropSpec {
    QString Name;
    TsxTypeKind Kind;
    bool Writable;
    TClass Class;
};

struct TClassSpec {
    TClass Class;
    std::vector<TMethodSpec> Methods;
    std::vector<TPropSpec> Properties;
};

// A framework-like hierarchy: a deep chain of visual bases with most
// classes below it, and shallower non-visual families beside it.
class THierarchy {
public:
    THierarchy() {
        std::mt19937 random(170);
        const TClass root = TObject::StaticClass();
        auto make = [&](const std::string& name, TClass parent) {
            FNames.push_back(name);
            FInfos.emplace_back(FNames.back().c_str(), parent, nullptr, nullptr);
            const TClass cls = &FInfos.back();
            FSpecs.push_back(Describe(cls, random));
            return cls;
        };
        TClass persistent = make("TPersistent", root);
        TClass component = make("TComponent", persistent);
        TClass fmxObject = make("TFmxObject", component);
        TClass control = make("TControl", fmxObject);
        TClass styled = make("TStyledControl", control);
        TClass presented = make("TPresentedControl", styled);
        std::vector<TClass> bases{control, styled, presented, component, persistent};
        for (int i = 0; FSpecs.size() < 170; ++i) {
            TClass parent = bases[std::size_t(i) % bases.size()];
            TClass cls = make("TKvClass" + std::to_string(i), parent);
            // Every fourth class gets a family of its own.
            if (i % 4 == 0) bases.push_back(cls);
        }
    }

    const std::vector<TClassSpec>& Specs() const { return FSpecs; }

private:
    TClassSpec Describe(TClass cls, std::mt19937& random) {
        static const char* types[] = {"Integer", "string", "Double", "Boolean", "TObject", "Variant"};
        static const TsxTypeKind kinds[] = {tkInteger, tkUString, tkFloat, tkEnumeration, tkClass, tkVariant};
        TClassSpec spec{cls, {}, {}};
        const int members = 20 + int(random() % 41);
        const QString prefix = cls->ClassName().mid(1);
        // About one method in seven overrides one its parent declares.
        const TClassSpec* parent = nullptr;
        for (const TClassSpec& s : FSpecs)
            if (s.Class == cls->ClassParent()) parent = &s;
        for (int m = 0; m < members; ++m) {
            const int kind = int(random() % 6);
            if (m % 5 < 3) {
                QString name = prefix + QStringLiteral("Method%1").arg(m);
                if (parent && !parent->Methods.empty() && random() % 7 == 0)
                    name = parent->Methods[random() % parent->Methods.size()].Name;
                TMethodSpec ms{name, int(random() % 4), kinds[kind], {}, {}, {}};
                for (int a = 0; a < ms.ArgCount; ++a) {
                    ms.ArgNames.push_back(QStringLiteral("A%1").arg(a));
                    ms.ArgTypes.push_back(QString::fromLatin1(types[random() % 6]));
                }
                if (ms.ArgCount > 1 && random() % 5 == 0) ms.VarArgs.push_back(1);
                spec.Methods.push_back(std::move(ms));
            } else {
                spec.Properties.push_back({prefix + QStringLiteral("Prop%1").arg(m), kinds[kind],
                                           random() % 3 != 0, kinds[kind] == tkClass ? cls : nullptr});
            }
        }
        return spec;
    }

    std::deque<std::string> FNames;
    std::deque<TClassInfo> FInfos;
    std::vector<TClassSpec> FSpecs;
};

const THierarchy& Hierarchy() {
    static const THierarchy hierarchy;
    return hierarchy;
}

int gScripter;

// What the type-information bridge does for each class: the entry with its
// ancestor chain, then one method per declared method with its argument
// names and type names, one property per declared property.
std::size_t Register(TsxClasses& classes) {
    auto* scripter = reinterpret_cast<TsxCustomScripter*>(&gScripter);
    const TMachineProc call{&Accessor, scripter};
    std::size_t members = 0;
    for (const TClassSpec& spec : Hierarchy().Specs()) {
        TsxClass* entry = classes.DefinePublishedClass(spec.Class);
        for (const TMethodSpec& ms : spec.Methods) {
            TsxMethod* m = entry->DefineMethod(ms.Name, ms.ArgCount, ms.Result, nullptr, call);
            if (!ms.VarArgs.empty()) m->SetVarArgs(ms.VarArgs);
            TsxDataDefs& defs = m->MutableArgDefs();
            for (int a = 0; a < ms.ArgCount; ++a) {
                defs.Items(a)->SetName(ms.ArgNames[std::size_t(a)]);
                defs.Items(a)->SetDataTypeName(ms.ArgTypes[std::size_t(a)]);
            }
        }
        for (const TPropSpec& ps : spec.Properties)
            entry->DefineProp(ps.Name, ps.Kind, call, ps.Writable ? call : TMachineProc{}, ps.Class);
        members += std::size_t(entry->Methods().Count() + entry->Properties().Count());
    }
    return members;
}

// Registering into a new registry and freeing it again.
void BM_RegisterHierarchy(benchmark::State& state) {
    Hierarchy();
    std::size_t members = 0;
    for (auto _ : state) {
        TsxClasses classes(reinterpret_cast<TsxCustomScripter*>(&gScripter));
        members = Register(classes);
        benchmark::DoNotOptimize(classes.Count());
    }
    state.counters["classes"] = double(Hierarchy().Specs().size() + 1);
    state.counters["members"] = double(members);
}
BENCHMARK(BM_RegisterHierarchy)->Unit(benchmark::kMillisecond);

// Registering only; the registry is freed outside the timing.
void BM_RegisterHierarchyWithoutFreeing(benchmark::State& state) {
    Hierarchy();
    for (auto _ : state) {
        auto classes = std::make_unique<TsxClasses>(reinterpret_cast<TsxCustomScripter*>(&gScripter));
        Register(*classes);
        benchmark::DoNotOptimize(classes->Count());
        state.PauseTiming();
        classes.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegisterHierarchyWithoutFreeing)->Unit(benchmark::kMillisecond);

// Looking a member up by name in the most derived classes once registered.
void BM_LookupMembers(benchmark::State& state) {
    TsxClasses classes(reinterpret_cast<TsxCustomScripter*>(&gScripter));
    Register(classes);
    const TClassSpec& spec = Hierarchy().Specs().back();
    TsxClass* entry = classes.ClassByName(spec.Class->ClassName());
    const QString name = Hierarchy().Specs().front().Methods.front().Name.toLower();
    for (auto _ : state) benchmark::DoNotOptimize(entry->MethodByName(name));
}
BENCHMARK(BM_LookupMembers);

} // namespace

BENCHMARK_MAIN();
