#pragma once
// Watch expressions. Each watch owns a debug unit of the scripter whose
// text, made by the unit's language from the expression, stores the value
// in a variable of a fixed name; the unit is compiled against the routine
// a machine stands in and run on that machine's stack. Failures never
// escape a watch: they become its status. A watch deleted while it is
// evaluated (by a routine its expression calls, or by a debugger that
// handles events meanwhile) goes once its evaluation is over.

#include "engine/script_value.h"
#include "platform/rtl/object.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TsxCustomScripter;
class TsxScript;
class TsxVirtualMachine;
class TsxDebugWatches;
class TsxScripterWatches;

enum TWatchStatus { wsNotEvaluated, wsEvaluated, wsCompileError, wsRuntimeError, wsProcessNotAvailable };

// The variable through which a debug unit returns a watch's value.
extern const char* const kDebugWatchVariable;

// A debug unit of the scripter that lives as long as its holder, unless
// the scripter frees it first.
class TWatchDebugUnit {
public:
    explicit TWatchDebugUnit(TsxCustomScripter* scripter);
    ~TWatchDebugUnit();
    TWatchDebugUnit(const TWatchDebugUnit&) = delete;
    TWatchDebugUnit& operator=(const TWatchDebugUnit&) = delete;
    // nullptr once the unit is gone.
    TsxScript* Get() const;
    // The unit's text for the expression in its language.
    void SetExpression(const QString& expression);
    // Drops the compiled code.
    void Clear();

private:
    TsxCustomScripter* FScripter;
    TsxScript* FScript = nullptr;
    std::int64_t FUnitId = 0;
};

// A watch of one machine (its DebugWatches).
class TsxDebugWatch : public TObject {
    KV_OBJECT(TsxDebugWatch, TObject)
public:
    explicit TsxDebugWatch(TsxDebugWatches* owner);
    bool CodeRunning() const override { return FEvaluations > 0; }

    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& value);
    TsxScript* DebugScript() const { return FDebugScript.Get(); }
    TWatchStatus WatchStatus() const { return FWatchStatus; }
    const TScriptValue& LastResult() const { return FLastResult; }
    // Stores the value; ResultChanged tells whether it differs from the
    // last one (in kind or value).
    void SetLastResult(const TScriptValue& value);
    bool ResultChanged() const { return FResultChanged; }
    bool AlwaysCompile() const { return FAlwaysCompile; }
    void SetAlwaysCompile(bool value) { FAlwaysCompile = value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    TsxVirtualMachine* Machine() const;

    void CompileAndEvaluate();
    // Runs the code compiled last.
    void Evaluate();
    // Through the collection: compiles first when needed.
    void FullEvaluate();

private:
    friend class TsxDebugWatches;
    friend class TsxVirtualMachine;
    void Reset();

    TsxDebugWatches* FOwner;
    QString FExpression;
    TWatchDebugUnit FDebugScript;
    TScriptValue FLastResult;
    TWatchStatus FWatchStatus = wsNotEvaluated;
    bool FAlwaysCompile = true;
    bool FEnabled = true;
    bool FResultChanged = false;
    int FEvaluations = 0;
};

// The watches of a collection, freed through Free: one evaluated now goes
// once its evaluation is over.
template <class W> class TWatchList {
public:
    TWatchList() = default;
    TWatchList(const TWatchList&) = delete;
    TWatchList& operator=(const TWatchList&) = delete;
    ~TWatchList() { Clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    W* GetItem(int index) const;
    W* Add(W* watch);
    void Delete(W* watch);
    void Clear();
    // Calls f with each watch that is still in the list when its turn
    // comes: f may delete watches, this one or others.
    template <class F> void ForEach(F f) const;

private:
    std::vector<W*> FItems;
};

class TsxDebugWatches {
public:
    explicit TsxDebugWatches(TsxVirtualMachine* machine) : FMachine(machine) {}
    TsxVirtualMachine* Machine() const { return FMachine; }
    int Count() const { return FItems.Count(); }
    TsxDebugWatch* GetItem(int index) const { return FItems.GetItem(index); }
    TsxDebugWatch* Add();
    void Delete(TsxDebugWatch* watch) { FItems.Delete(watch); }
    void Clear() { FItems.Clear(); }

    // Only enabled watches with an expression are evaluated.
    void CompileAndEvaluate(TsxDebugWatch* watch);
    // Compiles first when the watch always compiles or was not evaluated.
    void Evaluate(TsxDebugWatch* watch);
    void CompileAndEvaluateAll();
    void EvaluateAll();
    void Reset();

private:
    TsxVirtualMachine* FMachine;
    TWatchList<TsxDebugWatch> FItems;
};

// A watch of the scripter (its Watches), evaluated on the current unit's
// machine.
class TsxScripterWatch : public TObject {
    KV_OBJECT(TsxScripterWatch, TObject)
public:
    explicit TsxScripterWatch(TsxScripterWatches* owner);
    bool CodeRunning() const override { return FEvaluations > 0; }

    const QString& Expression() const { return FExpression; }
    void SetExpression(const QString& value);
    TWatchStatus WatchStatus() const { return FWatchStatus; }
    const TScriptValue& LastResult() const { return FLastResult; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    TsxScript* DebugScript() const { return FDebugScript.Get(); }

    void Evaluate();

private:
    friend class TsxVirtualMachine;
    void Reset();
    void EvaluateOn(TsxVirtualMachine& machine);

    TsxScripterWatches* FOwner;
    QString FExpression;
    TWatchDebugUnit FDebugScript;
    bool FEnabled = true;
    TWatchStatus FWatchStatus = wsNotEvaluated;
    TScriptValue FLastResult;
    int FEvaluations = 0;
};

class TsxScripterWatches {
public:
    explicit TsxScripterWatches(TsxCustomScripter* scripter) : FScripter(scripter) {}
    TsxCustomScripter* Scripter() const { return FScripter; }
    int Count() const { return FItems.Count(); }
    TsxScripterWatch* GetItem(int index) const { return FItems.GetItem(index); }
    TsxScripterWatch* Add();
    void Delete(TsxScripterWatch* watch) { FItems.Delete(watch); }
    void Clear() { FItems.Clear(); }
    void EvaluateAll();

private:
    TsxCustomScripter* FScripter;
    TWatchList<TsxScripterWatch> FItems;
};

} // namespace kv
