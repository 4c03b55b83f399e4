// Feeds arbitrary text to the grammar matcher with a realistic grammar, then
// walks what it left. Small inputs are parsed a second time without the
// failure memo: both parses must leave the same results and the same tree.

#include "engine/syntax_parser.h"
#include "tests/fixtures/pascal_like_grammar.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

namespace {

TsxSyntaxParser& Parser(bool memo) {
    static TsxSyntaxParser* parsers[2] = {nullptr, nullptr};
    TsxSyntaxParser*& p = parsers[memo ? 1 : 0];
    if (!p) {
        p = new TsxSyntaxParser;
        fixtures::SetUpPascalLikeParser(*p);
        p->SetFailureMemo(memo);
        // Directives in remarks: skip to the matching end marker, jump a little.
        p->SetOnExtractRemark([](TsxSyntaxParser* parser, int start, int final) {
            const QString text = parser->Input().mid(start - 1, final - start + 1);
            if (text.contains(QLatin1String("$SKIP"))) parser->SetContinueOnRemarks(true);
            if (text.contains(QLatin1String("$END"))) parser->SetContinueOnRemarks(false);
        });
    }
    return *p;
}

void Dump(const TNoTerminalNode* node, QString& out) {
    out += QStringLiteral("(%1 %2 %3").arg(node->NoTerminalIndex()).arg(node->InputInitialPos()).arg(node->InputFinalPos());
    for (const TNoTerminalNode* child : node->Nodes()) Dump(child, out);
    out += QLatin1Char(')');
}

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 20000) return 0;
    const std::uint8_t options = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TsxSyntaxParser& p = Parser(true);
    p.SetAllowUnicodeIds(options & 1);
    p.SetTargetPos((options & 2) ? int(options >> 2) : 0);
    p.LoadInput(text);
    const TParsingResults r = p.CheckLanguage();
    Check(!p.Parsing() && !p.ProcessingRemarks());
    Check(r.MaxInputPos >= 0 && r.MaxInputPos <= text.size() + 2);

    int row = 0, col = 0;
    PosToRowCol(QStringList{text}, r.MaxInputPos - 1, row, col);
    if (r.Result == srCorrect) {
        int nodes = 0;
        for (int i = 0; i < p.NoTerminals().Count(); ++i)
            p.NoTerminals()[i]->AssignNodeScanningEvents([&nodes](TNoTerminalNode* n) {
                ++nodes;
                (void)n->StrToken();
            }, nullptr);
        p.ScanSyntaxTree();
        Check(nodes > 0);
        for (int pos = p.Node()->InputInitialPos(); pos <= p.Node()->InputFinalPos(); pos += 97)
            Check(p.FindNodeByPosition(pos) != nullptr);
    }

    if (size < 1500) {
        TsxSyntaxParser& q = Parser(false);
        q.SetAllowUnicodeIds(options & 1);
        q.SetTargetPos((options & 2) ? int(options >> 2) : 0);
        q.SetMaxEffort(2000000);
        q.LoadInput(text);
        const TParsingResults s = q.CheckLanguage();
        if (q.LimitReached() == TParseLimit::None && p.LimitReached() == TParseLimit::None) {
            Check(r.Result == s.Result && r.InputPos == s.InputPos && r.SyntaxPos == s.SyntaxPos);
            Check(r.MaxInputPos == s.MaxInputPos && r.NoTerminalIndex == s.NoTerminalIndex);
            Check(r.LastResult == s.LastResult && r.Suggestion == s.Suggestion);
            QString a, b;
            Dump(p.Node(), a);
            Dump(q.Node(), b);
            Check(a == b);
        }
    }
    return 0;
}
