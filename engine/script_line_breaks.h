#pragma once
// Breakpoints by source row. A unit keeps them across recompilation and
// sets them, as ordinary breakpoints, on its own records and on those of
// every unit derived from it (the run units of objects and forms) each
// time their positions are known again.

#include <memory>
#include <vector>

namespace kv {

class TsxScript;
class TsxScriptBreaks;
class TsxScriptBreakPoint;
class TsxVirtualMachine;

class TsxScriptBreak {
public:
    explicit TsxScriptBreak(TsxScriptBreaks* owner) : FOwner(owner) {}
    // Frees the breakpoints it has set: their records are put back.
    ~TsxScriptBreak();
    TsxScriptBreak(const TsxScriptBreak&) = delete;
    TsxScriptBreak& operator=(const TsxScriptBreak&) = delete;

    int Line() const { return FLine; }
    // A new row is applied at once.
    void SetLine(int value);
    bool AutoDestroy() const { return FAutoDestroy; }
    // The breakpoints set now, one per unit where the row has a record.
    const std::vector<TsxScriptBreakPoint*>& BreakList() const { return FBreakList; }

    // Sets the breakpoints anew in the owning unit and its derived units.
    void ApplyToUnits();

private:
    friend class TsxScriptBreaks;
    friend class TsxScriptBreakPoint;
    friend class TsxVirtualMachine;
    void ApplyTo(TsxScript* unit);
    void FreeBreakPoints();
    // A breakpoint that goes leaves the list.
    void Forget(TsxScriptBreakPoint* breakpoint);
    static void AutoLineBreakHit(TsxVirtualMachine& machine, void* data);

    TsxScriptBreaks* FOwner;
    int FLine = -1;
    std::vector<TsxScriptBreakPoint*> FBreakList;
    bool FAutoDestroy = false;
};

// The line breaks of one unit, in the order they were added.
class TsxScriptBreaks {
public:
    explicit TsxScriptBreaks(TsxScript* script) : FScript(script) {}
    ~TsxScriptBreaks();
    TsxScriptBreaks(const TsxScriptBreaks&) = delete;
    TsxScriptBreaks& operator=(const TsxScriptBreaks&) = delete;

    TsxScript* Script() const { return FScript; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TsxScriptBreak* GetItem(int index) const;
    TsxScriptBreak* Add();
    // The first line break of that row, nullptr when none.
    TsxScriptBreak* FindByLine(int line) const;
    // Removes the line break of the row, or adds one.
    void ToggleBreak(int line);
    void Delete(TsxScriptBreak* lineBreak);
    // After the unit's positions are known, and when it gets an original
    // unit: the original's line breaks first, then its own.
    void ApplyAll();

private:
    TsxScript* FScript;
    std::vector<std::unique_ptr<TsxScriptBreak>> FItems;
};

} // namespace kv
