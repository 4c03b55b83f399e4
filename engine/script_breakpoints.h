#pragma once
// Breakpoints on instruction records. Setting one rewrites the record in
// place into a breakpoint record whose routine stops the machine, and keeps
// the record as it was in a copy that the breakpoint links in as its next:
// jumps and calls to the record meet the breakpoint first, and the run goes
// on through the copy, which does what the record did.

#include "engine/instruction.h"

#include <memory>
#include <vector>

namespace kv {

class TsxVirtualMachine;
class TsxScriptBreakPoints;
class TsxScriptBreak;

class TsxScriptBreakPoint {
public:
    explicit TsxScriptBreakPoint(TsxScriptBreakPoints* owner) : FOwner(owner) {}
    ~TsxScriptBreakPoint(); // puts the record back
    TsxScriptBreakPoint(const TsxScriptBreakPoint&) = delete;
    TsxScriptBreakPoint& operator=(const TsxScriptBreakPoint&) = delete;

    // The record as it was before the breakpoint was set on it.
    const TSimplifiedCode& OriginalInst() const { return FOriginalInst; }
    // The record rewritten into the breakpoint; nullptr when not set.
    TSimplifiedCode* BreakInst() const { return FBreakInst; }
    int PassCount() const { return FPassCount; }
    // Kept for the host; the machine does not look at them.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    bool AutoDestroy() const { return FAutoDestroy; }
    void SetAutoDestroy(bool value) { FAutoDestroy = value; }
    TsxVirtualMachine* Machine() const;
    TsxScriptBreakPoints* Collection() const { return FOwner; }
    // The line break that set this breakpoint, if any.
    TsxScriptBreak* NotifyBreak() const { return FNotifyBreak; }
    void SetNotifyBreak(TsxScriptBreak* value) { FNotifyBreak = value; }

    // Sets the breakpoint on the record (and off the one it was on).
    void InsertBreakInstruction(TSimplifiedCode* record);
    void RestoreBreakInstruction();
    // Makes the breakpoint a temporary one: it frees itself when it stops
    // the machine, and the record it was on runs next, as itself.
    void MakeTemporary();

private:
    friend class TsxScriptBreakPoints;
    static void BreakPointHit(TsxVirtualMachine& machine, void* data);
    static void TempBreakPointHit(TsxVirtualMachine& machine, void* data);

    TsxScriptBreakPoints* FOwner;
    TSimplifiedCode FOriginalInst;
    TSimplifiedCode* FBreakInst = nullptr;
    int FPassCount = 0;
    bool FEnabled = true;
    bool FAutoDestroy = false;
    TsxScriptBreak* FNotifyBreak = nullptr;
};

// The breakpoints of one machine, in the order they were set.
class TsxScriptBreakPoints {
public:
    explicit TsxScriptBreakPoints(TsxVirtualMachine* machine) : FMachine(machine) {}
    ~TsxScriptBreakPoints();
    TsxScriptBreakPoints(const TsxScriptBreakPoints&) = delete;
    TsxScriptBreakPoints& operator=(const TsxScriptBreakPoints&) = delete;

    TsxVirtualMachine* Machine() const { return FMachine; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TsxScriptBreakPoint* GetItem(int index) const;
    TsxScriptBreakPoint* Add();

    // A breakpoint on the record; on a routine's entry it goes on the next
    // record when that has the same row, else none is set (nullptr). A
    // record that holds a breakpoint already takes no second one: the two
    // could not be put back in any order.
    TsxScriptBreakPoint* InsertNormalBreak(TSimplifiedCode* target);
    TsxScriptBreakPoint* InsertTempBreak(TSimplifiedCode* target);
    // Frees the breakpoint set on the record (or on the next record of a
    // routine's entry, as InsertNormalBreak places it); false when none.
    bool RemoveBreakPoint(TSimplifiedCode* target);
    bool OwnRecord(const TSimplifiedCode* record) const;
    TsxScriptBreakPoint* BreakPointByLine(int line) const;
    // Frees the breakpoint: its record is put back.
    void Delete(TsxScriptBreakPoint* breakpoint);
    void Clear();

private:
    TsxVirtualMachine* FMachine;
    std::vector<std::unique_ptr<TsxScriptBreakPoint>> FItems;
};

} // namespace kv
