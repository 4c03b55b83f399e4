#include "engine/syntax_parser_leads.h"

#include "platform/rtl/strings.h"

#include <algorithm>

namespace kv {

namespace {

class TLeadBuilder {
public:
    TLeadBuilder(const TGrammarProgram& program, const std::vector<int>& ruleSequences, int memoEffort)
        : FProgram(program), FRuleSequences(ruleSequences), FMemoEffort(memoEffort),
          FLeads(std::size_t(program.SequenceCount())), FState(std::size_t(program.SequenceCount()), kNew) {}

    std::vector<TSequenceLead> Take() {
        for (int s = 0; s < FProgram.SequenceCount(); ++s) Lead(s);
        return std::move(FLeads);
    }

private:
    enum : std::uint8_t { kNew, kBusy, kDone };

    // How one element fails on the first character: the characters it may
    // take instead, and what its failure leaves. A sequence's lead is built
    // from its elements' in order.
    using TPart = TLeadFailure;

    static void Add(std::array<std::uint64_t, 2>& set, char16_t c) {
        if (c < 128) set[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
    static void AddRange(std::array<std::uint64_t, 2>& set, char16_t from, char16_t to) {
        for (char16_t c = from; c <= to; ++c) Add(set, c);
    }
    // The characters a literal compared upper-cased takes: itself, and a
    // letter's lower case.
    static void AddLiteral(std::array<std::uint64_t, 2>& set, char16_t upper) {
        Add(set, upper);
        if (upper >= u'A' && upper <= u'Z') Add(set, AsciiLower(upper));
    }

    // A nested sequence's lead as a part of the element that matches it.
    static TPart FromLead(const TSequenceLead& lead) { return lead; }

    const TSequenceLead& Lead(int sequence) {
        TSequenceLead& lead = FLeads[std::size_t(sequence)];
        std::uint8_t& state = FState[std::size_t(sequence)];
        // A sequence reached again while its lead is worked out begins with
        // itself: it has none.
        if (state != kNew) return lead;
        state = kBusy;
        lead = Build(sequence);
        state = kDone;
        return lead;
    }

    TSequenceLead Build(int sequence) {
        const TGrammarSequence& seq = FProgram.Sequence(sequence);
        const TGrammarElement* elements = FProgram.Elements(seq);
        TSequenceLead lead;
        lead.Effort = 1;
        lead.Depth = 1;
        bool ruleSet = false;
        for (int k = 0; k < seq.Count; ++k) {
            const TGrammarElement& e = elements[k];
            if (e.Kind == TGrammarElementKind::Blank) {
                // Takes the blanks there are; before anything else it takes none.
                AddRange(lead.Starts, 0, 32);
                continue;
            }
            bool optional = false;
            const TPart part = Element(e, optional);
            if (!part.Known) return TSequenceLead{};
            lead.Starts[0] |= part.Starts[0];
            lead.Starts[1] |= part.Starts[1];
            lead.Effort += part.Effort;
            lead.Depth = std::max(lead.Depth, 1 + part.Depth);
            lead.MakesNodes |= part.MakesNodes;
            lead.FailsLiteralString |= part.FailsLiteralString;
            // The first match to fail leaves its rule in the traces.
            if (!ruleSet) {
                lead.Rule = part.Rule;
                ruleSet = true;
            }
            if (optional) continue;
            lead.SyntaxPos = part.SyntaxPos;
            lead.Known = true;
            lead.SingleChar = seq.Count == 1 &&
                              (e.Kind == TGrammarElementKind::Literal ||
                               e.Kind == TGrammarElementKind::Digit || e.Kind == TGrammarElementKind::Letter);
            lead.MatchSyntaxPos = seq.TextLength + 1;
            return lead;
        }
        // Nothing is required: the sequence may match here.
        return TSequenceLead{};
    }

    // The failure of one element; optional is set for an element whose
    // failure lets the sequence go on at the same place.
    TPart Element(const TGrammarElement& e, bool& optional) {
        TPart p;
        switch (e.Kind) {
        case TGrammarElementKind::Literal:
            AddLiteral(p.Starts, e.Char);
            p.SyntaxPos = e.End - 1;
            p.Known = true;
            return p;
        case TGrammarElementKind::Digit:
            AddRange(p.Starts, u'0', u'9');
            p.SyntaxPos = e.End - 1;
            p.Known = true;
            return p;
        case TGrammarElementKind::Letter:
            AddRange(p.Starts, u'A', u'Z');
            AddRange(p.Starts, u'a', u'z');
            Add(p.Starts, u'_');
            p.SyntaxPos = e.End - 1;
            p.Known = true;
            return p;
        case TGrammarElementKind::LiteralString: {
            p = FromLead(Lead(e.Arg));
            if (!p.Known) return p;
            p.SyntaxPos += e.Start;
            p.FailsLiteralString = true;
            return p;
        }
        case TGrammarElementKind::Reference: {
            const int target = e.Arg;
            if (target < 0 || target >= int(FRuleSequences.size())) return p;
            p = FromLead(Lead(FRuleSequences[std::size_t(target)]));
            if (!p.Known || p.Effort >= FMemoEffort) return TPart{};
            if (p.Rule < 0) p.Rule = target;
            p.SyntaxPos = e.Start;
            p.MakesNodes = true;
            return p;
        }
        case TGrammarElementKind::Alternatives: {
            for (int a = 0; a < e.Count; ++a) {
                const TSequenceLead& alt = Lead(FProgram.Alternative(e.Arg + a));
                if (!alt.Known) return TPart{};
                p.Starts[0] |= alt.Starts[0];
                p.Starts[1] |= alt.Starts[1];
                p.Effort += alt.Effort;
                p.Depth = std::max(p.Depth, alt.Depth);
                p.MakesNodes |= alt.MakesNodes;
                p.FailsLiteralString |= alt.FailsLiteralString;
                if (a == 0) {
                    p.Rule = alt.Rule;
                    p.SyntaxPos = alt.SyntaxPos;
                }
            }
            // Alternatives that all fail are reported at the group's start
            // when there are several.
            p.SyntaxPos = e.Start + (e.Count == 1 ? p.SyntaxPos : 0);
            p.Known = e.Count > 0;
            return p;
        }
        case TGrammarElementKind::Repetition: {
            std::vector<int> refs;
            FProgram.CollectReferences(e.Arg, refs);
            if (!refs.empty()) return p;
            p = FromLead(Lead(e.Arg));
            p.SyntaxPos += e.Start;
            return p;
        }
        case TGrammarElementKind::Optional: optional = true; return FromLead(Lead(e.Arg));
        default: return p;
        }
    }

    const TGrammarProgram& FProgram;
    const std::vector<int>& FRuleSequences;
    const int FMemoEffort;
    std::vector<TSequenceLead> FLeads;
    std::vector<std::uint8_t> FState;
};

} // namespace

std::vector<TSequenceLead> ComputeLeads(const TGrammarProgram& program, const std::vector<int>& ruleSequences,
                                        int memoEffort) {
    return TLeadBuilder(program, ruleSequences, memoEffort).Take();
}

} // namespace kv
