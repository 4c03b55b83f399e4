// What the matcher remembers within one parse, and how a remembered match
// is used again: it leaves the same results, the same furthest point, the
// same nodes (shared until the parse ends, then settled into the tree) and
// hands its remarks out again, so that a parse with the memo cannot be told
// from one without it.

#include "engine/syntax_parser.h"

#include <QSet>

#include <algorithm>
#include <bit>

namespace kv {

// ---------------------------------------------------------------------------
// The table

const TsxSyntaxParser::TMemoEntry* TsxSyntaxParser::TMatchMemoTable::Find(std::uint64_t key) const {
    if (FSlots.empty()) return nullptr;
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const TSlot& slot = FSlots[i];
        if (slot.Generation != FGeneration) return nullptr;
        if (slot.Key == key) return slot.Entry == kSeenOnly ? nullptr : &FEntries[slot.Entry];
    }
}

TsxSyntaxParser::TMatchMemoTable::TSlot& TsxSyntaxParser::TMatchMemoTable::Place(std::uint64_t key,
                                                                                 bool& found) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    const std::size_t mask = FSlots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        TSlot& slot = FSlots[i];
        if (slot.Generation != FGeneration) {
            slot = TSlot{key, FGeneration, kSeenOnly};
            ++FCount;
            found = false;
            return slot;
        }
        if (slot.Key == key) {
            found = true;
            return slot;
        }
    }
}

bool TsxSyntaxParser::TMatchMemoTable::Seen(std::uint64_t key) {
    bool found = false;
    Place(key, found);
    return found;
}

void TsxSyntaxParser::TMatchMemoTable::Insert(std::uint64_t key, const TMemoEntry& entry) {
    if (entry.Node) {
        TNodePool::AddRef(entry.Node);
        FNodes.push_back(entry.Node);
    }
    bool found = false;
    TSlot& slot = Place(key, found);
    if (found && slot.Entry != kSeenOnly) {
        FEntries[slot.Entry] = entry;
        return;
    }
    slot.Entry = unsigned(FEntries.size());
    FEntries.push_back(entry);
}

void TsxSyntaxParser::TMatchMemoTable::Grow() {
    decltype(FSlots) old;
    old.swap(FSlots);
    const unsigned oldGeneration = FGeneration;
    const std::size_t size = std::max<std::size_t>(1024, old.size() * 2);
    FSlots.assign(size, TSlot{});
    FShift = 64 - std::countr_zero(size);
    ++FGeneration;
    FCount = 0;
    const std::size_t mask = size - 1;
    for (const TSlot& slot : old) {
        if (slot.Generation != oldGeneration) continue;
        std::size_t i = Home(slot.Key);
        while (FSlots[i].Generation == FGeneration) i = (i + 1) & mask;
        FSlots[i] = TSlot{slot.Key, FGeneration, slot.Entry};
        ++FCount;
    }
}

void TsxSyntaxParser::TMatchMemoTable::Clear(TNodePool& pool) {
    ++FGeneration;
    FCount = 0;
    FEntries.clear();
    for (TNoTerminalNode* node : FNodes) pool.Release(node);
    FNodes.clear();
}

// ---------------------------------------------------------------------------
// Using and keeping remembered matches

void TsxSyntaxParser::ClearMemo() {
    FMemo.Clear(FPool);
    FRemarkLog.clear();
    std::fill(FRuleInMemo.begin(), FRuleInMemo.end(), 0);
}

namespace {
// Rule keys have the top bit clear and the rule in the upper half.
bool IsRuleKey(std::uint64_t key) {
    return !(key >> 63);
}
} // namespace

void TsxSyntaxParser::Remember(std::uint64_t key, TMemoEntry entry) {
    if (!MemoActive()) return;
    if (IsRuleKey(key)) FRuleInMemo[std::size_t(key >> 32)] = 1;
    FMemo.Insert(key, entry);
}

bool TsxSyntaxParser::Seen(std::uint64_t key) {
    if (IsRuleKey(key)) FRuleInMemo[std::size_t(key >> 32)] = 1;
    return FMemo.Seen(key);
}

void TsxSyntaxParser::MergeFurthest(const TFurthest& furthest) {
    TParsingResults& results = *FResults;
    if (furthest.Pos > results.MaxInputPos) {
        results.MaxInputPos = furthest.Pos;
        results.NoTerminalIndex = furthest.Rule;
        results.LastResult = furthest.Result;
    }
    FFurthest = Later(FFurthest, furthest);
}

void TsxSyntaxParser::ReplayOutcome(const TMemoEntry& entry) {
    MergeFurthest(entry.Furthest);
    TParsingResults& r = *FResults;
    r.Result = entry.Outcome.Result;
    r.Suggestion = entry.Outcome.Suggestion;
    r.InputPos = entry.Outcome.InputPos;
    r.SyntaxPos = entry.Outcome.SyntaxPos;
}

bool TsxSyntaxParser::ReplayRemarks(int begin, int end) {
    if (begin >= end || !FOnExtractRemark) return true;
    // Each remark once, in the order of its last delivery.
    FReplay.clear();
    QSet<quint64> seen;
    for (int i = end - 1; i >= begin; --i) {
        const auto& remark = FRemarkLog[std::size_t(i)];
        const quint64 key = (quint64(std::uint32_t(remark.first)) << 32) | std::uint32_t(remark.second);
        if (seen.contains(key)) continue;
        seen.insert(key);
        FReplay.push_back(remark);
    }
    std::reverse(FReplay.begin(), FReplay.end());
    for (const auto& [start, final] : FReplay) {
        // Handing remarks out is work the effort cap bounds too.
        if (++FBranchCount > FEffortLimit) AbortParse(TParseLimit::Effort);
        int pos = final + 1;
        if (!DeliverRemark(start, final, pos)) return false;
    }
    return true;
}

void TsxSyntaxParser::AbandonRounds(TMatchFrame& f) {
    TFurthest total;
    for (std::size_t i = std::size_t(f.RoundBase); i < FRounds.size(); ++i)
        total = Later(total, FRounds[i].Furthest);
    FFurthest = Later(f.Outer, total);
    FRounds.resize(std::size_t(f.RoundBase));
    f.Memo = false;
}

void TsxSyntaxParser::RememberRounds(TMatchFrame& f, const TGrammarElement& e, const TMemoEntry* tail) {
    const int base = f.RoundBase;
    int last = int(FRounds.size()) - 1;
    const bool record = f.MemoVersion == FStateVersion && MemoActive();
    const int effort = FBranchCount;
    const int remarkEnd = int(FRemarkLog.size());
    const TParsingResults& r = *FResults;
    const TMatchOutcome outcome{r.Result, r.Suggestion, r.InputPos, r.SyntaxPos};

    // What follows the rounds that succeeded: a remembered rest, a round
    // that failed, or nothing (the repetition stopped after a round).
    TMemoEntry next;
    next.Outcome = outcome;
    next.End = f.Pos;
    if (tail) {
        next = *tail;
    } else if (last >= base && FRounds[std::size_t(last)].Failed) {
        const TRound& failed = FRounds[std::size_t(last)];
        next.Outcome = failed.Outcome;
        next.Furthest = failed.Furthest;
        next.End = failed.Start;
        next.RemarkBegin = failed.RemarkMark;
        next.RemarkEnd = remarkEnd;
        if (record && failed.Seen && effort - failed.Effort >= kMemoMinEffort)
            Remember(RoundsKey(e.Arg, failed.Start), next);
        --last;
    }

    // The furthest point from each round on.
    std::vector<TFurthest> suffix(std::size_t(std::max(0, last - base + 2)));
    suffix.back() = next.Furthest;
    for (int j = last; j >= base; --j)
        suffix[std::size_t(j - base)] =
            Later(FRounds[std::size_t(j)].Furthest, suffix[std::size_t(j - base + 1)]);
    FFurthest = Later(f.Outer, suffix.front());

    if (record) {
        // From the rounds that took enough work on, each that began where a
        // round began before is remembered with the rest: its nodes and, in a
        // segment, those of the rounds after it.
        int from = last;
        while (from >= base && effort - FRounds[std::size_t(from)].Effort < kMemoMinEffort) --from;
        const std::vector<TNoTerminalNode*>& items = f.Owner->FNodes.FItems;
        TNoTerminalNode* rest = nullptr;
        int restMark = int(items.size());
        for (int j = from; j >= base; --j) {
            const TRound& round = FRounds[std::size_t(j)];
            // Rounds that began where no round began before are not matched again.
            if (!round.Seen) continue;
            TNoTerminalNode* segment = nullptr;
            if (round.Mark < restMark || rest) {
                segment = FPool.New(this, -1);
                segment->FSegment = true;
                segment->FShared = true;
                std::vector<TNoTerminalNode*>& run = segment->FNodes.FItems;
                run.assign(items.begin() + round.Mark, items.begin() + restMark);
                for (TNoTerminalNode* node : run) TNodePool::AddRef(node);
                if (rest) {
                    run.push_back(rest);
                    TNodePool::AddRef(rest);
                }
            }
            TMemoEntry m;
            m.Outcome = outcome;
            m.Furthest = suffix[std::size_t(j - base)];
            m.Node = segment;
            m.Succeeded = true;
            m.Rounds = 1 + next.Rounds + (last - j);
            m.End = f.Pos;
            m.RemarkBegin = round.RemarkMark;
            m.RemarkEnd = remarkEnd;
            Remember(RoundsKey(e.Arg, round.Start), m);
            if (rest) FPool.Release(rest);
            rest = segment;
            restMark = round.Mark;
        }
        if (rest) FPool.Release(rest);
    }
    FRounds.resize(std::size_t(base));
}

// ---------------------------------------------------------------------------
// Settling the tree

void TsxSyntaxParser::SettleTree(TNoTerminalNode* root) {
    if (!root->FShared) return;
    std::vector<TNoTerminalNode*> visit{root};
    std::vector<TNoTerminalNode*> items;
    std::vector<std::pair<TNoTerminalNode*, std::size_t>> runs;
    while (!visit.empty()) {
        TNoTerminalNode* node = visit.back();
        visit.pop_back();
        node->FShared = false;
        std::vector<TNoTerminalNode*>& list = node->FNodes.FItems;
        items.clear();
        items.reserve(list.size());
        for (TNoTerminalNode* item : list) {
            if (!item->FSegment) {
                items.push_back(item);
                continue;
            }
            // A segment stands for its nodes; the last of them may be the
            // segment of the rounds after it.
            runs.assign(1, {item, 0});
            while (!runs.empty()) {
                TNoTerminalNode* run = runs.back().first;
                const std::size_t at = runs.back().second;
                if (at == run->FNodes.FItems.size()) {
                    runs.pop_back();
                    continue;
                }
                ++runs.back().second;
                TNoTerminalNode* inner = run->FNodes.FItems[at];
                if (inner->FSegment) {
                    runs.push_back({inner, 0});
                } else {
                    TNodePool::AddRef(inner);
                    items.push_back(inner);
                }
            }
            FPool.Release(item);
        }
        // A node that stands somewhere else too gets a copy of its own,
        // whose children are copied in turn.
        for (TNoTerminalNode*& item : items) {
            if (item->FRefs > 1) {
                TNoTerminalNode* copy = FPool.Copy(item);
                copy->FShared = true;
                FPool.Release(item);
                item = copy;
            }
            item->FOwnerNodes = &node->FNodes;
            if (item->FShared) visit.push_back(item);
        }
        list.swap(items);
    }
}

} // namespace kv
