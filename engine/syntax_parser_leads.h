#pragma once
// What the matcher knows about a sequence before it reads a character: the
// ASCII characters a match of it may begin with, and, for every other ASCII
// character, how the match then fails. Such a failure is always a mismatch
// at the position it began, found by one chain of first elements (optional
// ones failing on the way), so it can be given without matching: the
// results and traces it leaves, the effort it costs and the nesting depth it
// reaches are the chain's, whatever the position.
//
// Only chains the matcher cannot leave at the first character are
// summarised: literals, digits, letters, literal strings, rule references,
// alternatives, optionals, blanks and repetitions with no rule inside (the
// rounds of others may be remembered). A sequence that may match nothing
// has no lead.
//
// A sequence of one literal, digit or letter is settled by the character
// either way: it takes exactly the characters it may begin with.

#include "engine/syntax_parser_program.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

// How a match fails on a character it may not begin with.
struct TLeadFailure {
    bool Known = false;
    // ASCII characters a match may begin with, 64 to a word.
    std::array<std::uint64_t, 2> Starts{};
    // The failure: its syntax position and the rule that failed first at
    // the position, -1 for the rule the sequence is matched for.
    int SyntaxPos = 0;
    int Rule = -1;
    // Matches it costs and how deep they nest, the sequence's own included.
    int Effort = 0;
    int Depth = 0;
    // It makes (and drops) nodes; a literal string failed on the way.
    bool MakesNodes = false;
    bool FailsLiteralString = false;

    bool MayStart(char16_t c) const { return (Starts[c >> 6] >> (c & 63)) & 1; }
};

struct TSequenceLead : TLeadFailure {
    // One character, and the syntax position its match ends at.
    bool SingleChar = false;
    int MatchSyntaxPos = 0;
};

// The leads of all the program's sequences. ruleSequences gives each rule's
// sequence; a reference whose chain costs memoEffort matches or more has no
// lead, as its failure may be remembered.
std::vector<TSequenceLead> ComputeLeads(const TGrammarProgram& program, const std::vector<int>& ruleSequences,
                                        int memoEffort);

} // namespace kv
