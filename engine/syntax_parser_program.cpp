/*
 * Compiles grammar syntax text into three flat tables of elements, sequences and alternatives that
 * refer to each other by index. CompileText calls itself for the content of each group or quoted
 * literal, so inner sequences are stored before the one that contains them. A mistake in the text
 * does not fail the compile: it becomes a GrammarFault element that ends its sequence. The two
 * queries at the end walk the finished tables, going into groups but not into referenced rules.
 */
#include "engine/syntax_parser_program.h"

#include "platform/rtl/strings.h"

namespace kv {

namespace {

// Index of the bracket that closes the group opened at `open`, counting only
// brackets of the same kind and skipping double-quoted text; -1 when none.
qsizetype FindGroupEnd(QStringView text, qsizetype open, char16_t opening, char16_t closing) {
    // The opening bracket counts as one level, so in "[a[b]c]" the depth goes 2, 1, 0 and index 6
    // is returned. Brackets of another kind are passed over here and are checked when the content
    // is compiled.
    int depth = 1;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'"') {
            // Brackets inside quotes are plain text. A quote without a partner leaves the whole
            // group unclosed, so the caller reports the group and not the literal.
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) return -1;
            i = close;
        } else if (c == opening) {
            ++depth;
        } else if (c == closing) {
            if (--depth == 0) return i;
        }
    }
    return -1;
}

// Splits the content of a brace group at "|" outside double quotes and
// outside nested brace groups.
std::vector<QStringView> SplitAlternatives(QStringView content) {
    std::vector<QStringView> parts;
    int depth = 0;
    bool quoted = false;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char16_t c = content[i].unicode();
        // The parts of a|{b|c}|"|" are a, {b|c} and "|": the inner bars are hidden by depth and by
        // the quotes.
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'{') ++depth;
        else if (c == u'}') --depth;
        else if (c == u'|' && depth == 0) {
            parts.push_back(content.mid(begin, i - begin));
            begin = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one part; "a|" gives a second
    // alternative whose sequence has no elements.
    parts.push_back(content.mid(begin));
    return parts;
}

} // namespace

// The tables hold indexes into each other, so they are emptied together; sequence numbers handed
// out earlier are void afterwards.
void TGrammarProgram::Clear() {
    FElements.clear();
    FSequences.clear();
    FAlternatives.clear();
}

int TGrammarProgram::Compile(QStringView syntax, int ruleCount) { return CompileText(syntax, false, ruleCount); }

int TGrammarProgram::CompileText(QStringView text, bool literalMode, int ruleCount) {
    // Gathered locally because nested calls append to FElements meanwhile, and a sequence must be
    // one contiguous run there.
    std::vector<TGrammarElement> elements;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Call it while i still stands on the offending character, since the reported position comes
    // from i.
    auto fault = [&](TGrammarFault f) {
        TGrammarElement e{TGrammarElementKind::GrammarFault};
        e.Char = char16_t(f);
        e.Start = int(i + 1);
        e.End = int(i + 2);
        elements.push_back(e);
    };
    while (i < n) {
        const char16_t c = text[i].unicode();
        TGrammarElement e{TGrammarElementKind::Literal};
        e.Start = int(i + 1);
        // Inside quotes brackets and signs lose their meaning: each character becomes one Literal.
        if (literalMode) {
            e.Char = AsciiUpper(c);
            e.Written = c;
            e.End = e.Start + 1;
            elements.push_back(e);
            ++i;
            continue;
        }
        bool stop = false;
        switch (c) {
        case u'[':
        case u'(':
        case u'{': {
            const char16_t closing = c == u'[' ? u']' : c == u'(' ? u')' : u'}';
            const qsizetype close = FindGroupEnd(text, i, c, closing);
            if (close < 0) {
                fault(TGrammarFault::SubexpressionNotTerminated);
                // The break leaves only the switch; stop is what ends the loop and keeps the
                // half-filled e out of the sequence.
                stop = true;
                break;
            }
            const QStringView content = text.mid(i + 1, close - i - 1);
            if (content.isEmpty()) {
                fault(TGrammarFault::SubexpressionEmpty);
                stop = true;
                break;
            }
            if (c == u'{') {
                e.Kind = TGrammarElementKind::Alternatives;
                // Nested brace groups add their own entries to FAlternatives, so the numbers are
                // collected first and Arg is read after the last nested call. In {a|{b|c}} on an
                // empty program the inner pair takes entries 0 and 1, the outer pair 2 and 3.
                std::vector<int> alternatives;
                for (QStringView part : SplitAlternatives(content))
                    alternatives.push_back(CompileText(part, false, ruleCount));
                e.Arg = int(FAlternatives.size());
                e.Count = int(alternatives.size());
                FAlternatives.insert(FAlternatives.end(), alternatives.begin(), alternatives.end());
            } else {
                e.Kind = c == u'[' ? TGrammarElementKind::Optional : TGrammarElementKind::Repetition;
                e.Arg = CompileText(content, false, ruleCount);
            }
            i = close + 1;
            break;
        }
        case u'<': {
            const qsizetype close = text.indexOf(u'>', i + 1);
            bool ok = false;
            // A missing ">" and text that is not a number both leave ok false, so they end in the
            // same fault as a number outside 0 to ruleCount - 1.
            const int rule = close < 0 ? -1 : text.mid(i + 1, close - i - 1).toInt(&ok);
            if (!ok || rule < 0 || rule >= ruleCount) {
                fault(TGrammarFault::UnknownRule);
                stop = true;
                break;
            }
            e.Kind = TGrammarElementKind::Reference;
            e.Arg = rule;
            i = close + 1;
            break;
        }
        case u'"': {
            const qsizetype close = text.indexOf(u'"', i + 1);
            if (close < 0) {
                fault(TGrammarFault::LiteralNotTerminated);
                stop = true;
                break;
            }
            e.Kind = TGrammarElementKind::LiteralString;
            // Unlike an empty group, an empty literal is accepted and gives a sequence without
            // elements.
            e.Arg = CompileText(text.mid(i + 1, close - i - 1), true, ruleCount);
            i = close + 1;
            break;
        }
        case u'#': e.Kind = TGrammarElementKind::Digit; ++i; break;
        case u'@': e.Kind = TGrammarElementKind::Letter; ++i; break;
        case u'~': e.Kind = TGrammarElementKind::WordEnd; ++i; break;
        case u'$': e.Kind = TGrammarElementKind::StringLiteral; ++i; break;
        case u'%': e.Kind = TGrammarElementKind::AnyChar; ++i; break;
        case u'&':
            if (i + 1 < n && text[i + 1].unicode() >= u'0' && text[i + 1].unicode() <= u'9') {
                e.Kind = TGrammarElementKind::CustomLexeme;
                // Char holds the digit's value, not its character: "&7" stores 7.
                e.Char = char16_t(text[i + 1].unicode() - u'0');
                i += 2;
            } else {
                e.Kind = TGrammarElementKind::AcceptedChar;
                ++i;
            }
            break;
        case u' ':
            // The two-character forms need a further character after them.
            if (i + 2 < n && text[i + 1] == u'\\') {
                // At the very end of the text " \" is therefore a Blank followed by a Literal
                // backslash.
                e.Kind = TGrammarElementKind::LineBreakBlank;
                i += 2;
            } else if (i + 2 < n && text[i + 1] == u'^') {
                e.Kind = TGrammarElementKind::SameLineBlank;
                i += 2;
            } else {
                e.Kind = TGrammarElementKind::Blank;
                ++i;
            }
            break;
        default:
            // Closing brackets without an opening one, and a bar outside braces, also arrive here
            // and match as themselves.
            e.Char = AsciiUpper(c);
            e.Written = c;
            ++i;
            break;
        }
        // Nothing after a fault is reachable: the matcher raises there.
        if (stop) break;
        // i is already past the element: in "a[bc]d" the group has Start 2 and End 6.
        e.End = int(i + 1);
        elements.push_back(e);
    }
    TGrammarSequence seq;
    // First is taken only now, after the nested sequences are stored. For "a[b]" on an empty
    // program, b is sequence 0 at element 0, and the whole text is sequence 1 with First 1 and
    // Count 2.
    seq.First = int(FElements.size());
    seq.Count = int(elements.size());
    seq.TextLength = int(n);
    FElements.insert(FElements.end(), elements.begin(), elements.end());
    FSequences.push_back(seq);
    return int(FSequences.size() - 1);
}

// Appends to rules without clearing it or dropping duplicates. Referenced rules are not entered,
// so rules that refer to themselves cannot cause endless recursion.
void TGrammarProgram::CollectReferences(int sequence, std::vector<int>& rules) const {
    const TGrammarSequence& seq = FSequences[sequence];
    const TGrammarElement* e = Elements(seq);
    for (int k = 0; k < seq.Count; ++k) {
        switch (e[k].Kind) {
        case TGrammarElementKind::Reference: rules.push_back(e[k].Arg); break;
        case TGrammarElementKind::Optional:
        case TGrammarElementKind::Repetition: CollectReferences(e[k].Arg, rules); break;
        case TGrammarElementKind::Alternatives:
            for (int a = 0; a < e[k].Count; ++a) CollectReferences(FAlternatives[e[k].Arg + a], rules);
            break;
        default: break;
        }
    }
}

// References are not followed: "<3>" gives false whatever rule 3 holds, so a caller that needs the
// full answer must combine this with CollectReferences. "&" gives true, "&4" false.
bool TGrammarProgram::ConsultsHandlers(int sequence) const {
    const TGrammarSequence& seq = FSequences[sequence];
    const TGrammarElement* e = Elements(seq);
    for (int k = 0; k < seq.Count; ++k) {
        switch (e[k].Kind) {
        case TGrammarElementKind::AcceptedChar:
        case TGrammarElementKind::GrammarFault: return true;
        case TGrammarElementKind::Optional:
        case TGrammarElementKind::Repetition:
            if (ConsultsHandlers(e[k].Arg)) return true;
            break;
        case TGrammarElementKind::Alternatives:
            for (int a = 0; a < e[k].Count; ++a)
                if (ConsultsHandlers(FAlternatives[e[k].Arg + a])) return true;
            break;
        default: break;
        }
    }
    return false;
}

} // namespace kv
