// Feeds arbitrary text to the grammar matcher with the Base Language's own
// grammar, comments, reserved-word test and directive handler, then walks
// what it left. Small inputs are parsed a second time without the memo:
// both parses must leave the same results, the same tree and the remarks
// last handed out in the same order. Every input is parsed again without
// the lead filter too, which must change nothing at all, the effort spent
// and the limit reached included.

#include "engine/syntax_parser.h"
#include "languages/base/nxo_pascal_script.h"
#include "fuzz_check.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace kv;

using kv::fuzz::Check;

namespace {

struct TMatcher {
    TsxNXOPascalScript* Unit = nullptr;
    // Remarks in the order they were last handed to the handler.
    QStringList Remarks;

    TsxSyntaxParser& Parser() { return *Unit->Parser(); }
};

enum TMatcherKind { mkNoMemo, mkPlain, mkNoLeadFilter };

TMatcher& Matcher(TMatcherKind kind) {
    static TMatcher matchers[3];
    TMatcher& m = matchers[kind];
    if (!m.Unit) {
        // A unit outside any scripter: its directive handler reads the
        // directives and reports nothing.
        m.Unit = new TsxNXOPascalScript(nullptr);
        TsxSyntaxParser& p = m.Parser();
        p.SetMatchMemo(kind != mkNoMemo);
        p.SetLeadFilter(kind != mkNoLeadFilter);
        const TExtractRemarkEvent own = p.OnExtractRemark();
        TMatcher* self = &m;
        p.SetOnExtractRemark([own, self](TsxSyntaxParser* parser, int start, int final) {
            const QString key = QStringLiteral("%1-%2").arg(start).arg(final);
            self->Remarks.removeAll(key);
            self->Remarks << key;
            own(parser, start, final);
            // Marks that make the matcher skip text up to an end mark, which
            // changes what it reads while it runs.
            const QString text = parser->Input().mid(start - 1, final - start + 1);
            if (text.contains(QLatin1String("$SKIP"))) parser->SetContinueOnRemarks(true);
            if (text.contains(QLatin1String("$END"))) parser->SetContinueOnRemarks(false);
        });
    }
    return m;
}

void Dump(const TNoTerminalNode* node, QString& out) {
    out += QStringLiteral("(%1 %2 %3")
               .arg(node->NoTerminalIndex())
               .arg(node->InputInitialPos())
               .arg(node->InputFinalPos());
    for (const TNoTerminalNode* child : node->Nodes()) Dump(child, out);
    out += QLatin1Char(')');
}

// Two matches of one text that must end alike: results and trees.
void CheckSameMatch(const TParsingResults& r, const TsxSyntaxParser& p, const TParsingResults& s,
                    const TsxSyntaxParser& q) {
    Check(r.Result == s.Result && r.InputPos == s.InputPos && r.SyntaxPos == s.SyntaxPos);
    Check(r.MaxInputPos == s.MaxInputPos && r.NoTerminalIndex == s.NoTerminalIndex);
    Check(r.LastResult == s.LastResult && r.Suggestion == s.Suggestion);
    QString a, b;
    Dump(p.Node(), a);
    Dump(q.Node(), b);
    Check(a == b);
}

TParsingResults Parse(TMatcher& m, const QString& text, std::uint8_t options) {
    TsxSyntaxParser& p = m.Parser();
    p.SetAllowUnicodeIds(options & 1);
    p.SetTargetPos((options & 2) ? int(options >> 2) : 0);
    p.LoadInput(text);
    m.Remarks.clear();
    return p.CheckLanguage();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 20000) return 0;
    const std::uint8_t options = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TMatcher& m = Matcher(mkPlain);
    TsxSyntaxParser& p = m.Parser();
    const TParsingResults r = Parse(m, text, options);
    Check(!p.Parsing() && !p.ProcessingRemarks());
    Check(r.MaxInputPos >= 0 && r.MaxInputPos <= text.size() + 2);

    int row = 0, col = 0;
    PosToRowCol(QStringList{text}, r.MaxInputPos - 1, row, col);
    if (r.Result == srCorrect) {
        // Scanned with handlers of the fuzzer's own in place of the unit's.
        int nodes = 0;
        TNoTerminals& rules = p.NoTerminals();
        std::vector<std::pair<TNodeScanProc, TNodeScanProc>> saved;
        for (int i = 0; i < rules.Count(); ++i) {
            saved.emplace_back(rules[i]->OnBeforeNodeScan(), rules[i]->OnAfterNodeScan());
            rules[i]->AssignNodeScanningEvents(
                [&nodes](TNoTerminalNode* n) {
                    ++nodes;
                    (void)n->StrToken();
                },
                nullptr);
        }
        p.ScanSyntaxTree();
        for (int i = 0; i < rules.Count(); ++i)
            rules[i]->AssignNodeScanningEvents(saved[std::size_t(i)].first, saved[std::size_t(i)].second);
        Check(nodes > 0);
        for (int pos = p.Node()->InputInitialPos(); pos <= p.Node()->InputFinalPos(); pos += 97)
            Check(p.FindNodeByPosition(pos) != nullptr);
    }

    {
        TMatcher& n = Matcher(mkNoLeadFilter);
        TsxSyntaxParser& q = n.Parser();
        const TParsingResults s = Parse(n, text, options);
        Check(q.LimitReached() == p.LimitReached() && q.Effort() == p.Effort());
        CheckSameMatch(r, p, s, q);
        Check(m.Remarks == n.Remarks);
    }

    if (size < 1500) {
        TMatcher& n = Matcher(mkNoMemo);
        TsxSyntaxParser& q = n.Parser();
        q.SetMaxEffort(2000000);
        const TParsingResults s = Parse(n, text, options);
        if (q.LimitReached() == TParseLimit::None && p.LimitReached() == TParseLimit::None) {
            CheckSameMatch(r, p, s, q);
            if (r.Result == srCorrect) Check(m.Remarks == n.Remarks);
        }
    }
    return 0;
}
