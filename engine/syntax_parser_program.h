#pragma once
// The rules' syntax texts compiled once into element sequences. Matching
// walks these sequences and never re-reads, copies or splits syntax text.
//
// Every group (optional, repetition, each alternative, literal string) is a
// sequence of its own, as it is matched by a call of its own. Positions in
// the syntax texts are kept so that the results of a match report them as
// the text would.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace kv {

enum class TGrammarElementKind : std::uint8_t {
    Optional,       // "[" ... "]"
    Repetition,     // "(" ... ")"
    Alternatives,   // "{" a "|" b ... "}"
    Reference,      // "<" n ">"
    LiteralString,  // '"' ... '"'
    Digit,          // "#"
    Letter,         // "@"
    WordEnd,        // "~"
    StringLiteral,  // "$"
    AnyChar,        // "%"
    CustomLexeme,   // "&" digit
    AcceptedChar,   // "&"
    Blank,          // " "
    LineBreakBlank, // " \"
    SameLineBlank,  // " ^"
    Literal,        // any other character
    GrammarFault,   // a fault raised when the matcher reaches it
};

enum class TGrammarFault : std::uint8_t {
    LiteralNotTerminated,
    SubexpressionNotTerminated,
    SubexpressionEmpty,
    UnknownRule,
};

struct TGrammarElement {
    TGrammarElementKind Kind;
    // Literal: the upper-cased character; CustomLexeme: the entry; GrammarFault: the fault.
    char16_t Char = 0;
    // Literal: the character as written (the suggestion where the input ends).
    char16_t Written = 0;
    // 1-based position of the element in its sequence's text and the position just after it.
    int Start = 0;
    int End = 0;
    // Reference: the rule; Optional, Repetition, LiteralString: the content sequence;
    // Alternatives: the first entry in the alternatives table.
    int Arg = 0;
    // Alternatives: how many there are.
    int Count = 0;
};

struct TGrammarSequence {
    int First = 0;
    int Count = 0;
    int TextLength = 0;
};

class TGrammarProgram {
public:
    void Clear();

    // Compiles a compiled syntax text (references already turned into rule
    // numbers) and returns its sequence. ruleCount bounds valid references.
    int Compile(QStringView syntax, int ruleCount);

    int SequenceCount() const { return int(FSequences.size()); }
    const TGrammarSequence& Sequence(int index) const { return FSequences[index]; }
    const TGrammarElement* Elements(const TGrammarSequence& seq) const { return FElements.data() + seq.First; }
    int Alternative(int index) const { return FAlternatives[index]; }

    // Rules referred to anywhere inside a sequence, nested groups included.
    void CollectReferences(int sequence, std::vector<int>& rules) const;
    // Whether a sequence, nested groups included, leaves a character to a
    // handler or holds a grammar fault.
    bool ConsultsHandlers(int sequence) const;

private:
    int CompileText(QStringView text, bool literalMode, int ruleCount);

    std::vector<TGrammarElement> FElements;
    std::vector<TGrammarSequence> FSequences;
    std::vector<int> FAlternatives;
};

} // namespace kv
