/*
 * Compiles a filter text into a tree of nodes once, then evaluates that tree against the values of
 * one record after another. The constructor runs TParser, a recursive descent parser that reads
 * one token ahead, looks up field names and appends nodes to FNodes; Matches walks them from FRoot
 * and changes nothing. Syntax errors and unknown fields therefore raise at construction, not
 * during filtering. Field positions and classes are fixed at that time, so an expression must be
 * built anew when the dataset's fields change.
 */
#include "platform/data/filter_expression.h"

#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/field_value.h"
#include "platform/data/fields.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

namespace kv {

namespace {

enum TCompareOp { coEqual, coNotEqual, coLess, coGreater, coLessEqual, coGreaterEqual };

enum TTokenKind { tkEnd, tkName, tkText, tkNumber, tkOpen, tkClose, tkOperator };

// FText holds the decoded content: a quoted text without its quotes, a bracketed name without its
// brackets.
struct TToken {
    TTokenKind FKind = tkEnd;
    QString FText;
    TCompareOp FOp = coEqual;
    // Keeps [NOT] or [Null] a field name, where the bare word would be a keyword.
    bool FBracketed = false;
};

// Parentheses and NOTs deeper than this are refused rather than recursed into.
constexpr int kMaxDepth = 256;

} // namespace

// Nodes refer to each other by index into one vector, since pointers would dangle when the vector
// grows. FLeft and FRight hold the operands of a comparison; NOT, the null tests and the truth
// test use FLeft alone.
struct TFilterExpression::TNode {
    enum TKind { nkOr, nkAnd, nkNot, nkCompare, nkIsNull, nkIsNotNull, nkTruth, nkField, nkLiteral };
    explicit TNode(TKind kind, int left = -1, int right = -1) : FKind(kind), FLeft(left), FRight(right) {}
    TKind FKind;
    int FLeft = -1, FRight = -1;
    std::vector<int> FTerms; // nkOr, nkAnd: flat, so long chains do not nest
    TCompareOp FOp = coEqual;
    // Position in the vector given to Matches, one less than the field's number.
    int FValueIndex = -1; // nkField: the record's value
    TValueClass FClass = TValueClass::Text;
    Variant FLiteral; // nkLiteral
};

namespace {

using TNode = TFilterExpression::TNode;

// Precedence follows from the call chain: Expression (OR) calls Term (AND), which calls Factor
// (NOT, parentheses, comparisons), which calls Operand. Each of them starts on the current token
// and leaves the first one it did not use in FToken. The parser holds references to the text,
// fields and nodes, so it must not outlive them.
class TParser {
public:
    TParser(const QString& text, const TFields& fields, std::vector<TNode>& nodes)
        : FText(text), FFields(fields), FNodes(nodes) {
        // Loads the first token, which the parse methods expect to find in place.
        Advance();
    }

    int ParseAll() {
        const int root = Expression(0);
        // Anything left over is an error: in "A = 1 B" the parse stops at B.
        if (FToken.FKind != tkEnd) Fail();
        return root;
    }

private:
    [[noreturn]] void Fail() const {
        DatabaseError(QStringLiteral("Invalid filter expression: %1").arg(FText), FFields.DataSet());
    }

    bool IsWord(const char* word) const {
        return FToken.FKind == tkName && !FToken.FBracketed && SameText(FToken.FText, QLatin1String(word));
    }

    // Children are added before their parent, so the index returned here is valid for the parent
    // to store.
    int Add(TNode node) {
        FNodes.push_back(std::move(node));
        return static_cast<int>(FNodes.size()) - 1;
    }

    // A lone term is returned without an OR node around it. "A = 1 OR B = 2 AND C = 3" gives an OR
    // of two terms, the second being the AND.
    int Expression(int depth) {
        const int first = Term(depth);
        if (!IsWord("OR")) return first;
        TNode n(TNode::nkOr);
        n.FTerms.push_back(first);
        while (IsWord("OR")) {
            Advance();
            n.FTerms.push_back(Term(depth));
        }
        return Add(std::move(n));
    }

    int Term(int depth) {
        const int first = Factor(depth);
        if (!IsWord("AND")) return first;
        TNode n(TNode::nkAnd);
        n.FTerms.push_back(first);
        while (IsWord("AND")) {
            Advance();
            n.FTerms.push_back(Factor(depth));
        }
        return Add(std::move(n));
    }

    // NOT takes just the next factor, but all of it: "NOT A = 1 AND B = 2" reads as (NOT A = 1)
    // AND B = 2.
    int Factor(int depth) {
        // The depth starts at 0 and grows by one for each NOT or opening parenthesis, so 256
        // levels pass and the 257th fails. This also bounds the recursion in Matches.
        if (depth > kMaxDepth) Fail();
        if (IsWord("NOT")) {
            Advance();
            const int inner = Factor(depth + 1);
            return Add(TNode(TNode::nkNot, inner));
        }
        if (FToken.FKind == tkOpen) {
            Advance();
            // Parentheses group conditions, not operands: "(A) = 1" fails, because the closing
            // parenthesis completes a condition and the "=" is left over.
            const int inner = Expression(depth + 1);
            if (FToken.FKind != tkClose) Fail();
            Advance();
            return inner;
        }
        const int left = Operand();
        if (IsWord("IS")) {
            Advance();
            bool negated = false;
            if (IsWord("NOT")) {
                negated = true;
                Advance();
            }
            if (!IsWord("NULL")) Fail();
            Advance();
            return Add(TNode(negated ? TNode::nkIsNotNull : TNode::nkIsNull, left));
        }
        if (FToken.FKind == tkOperator) {
            const TCompareOp op = FToken.FOp;
            Advance();
            const int right = Operand();
            TNode n(TNode::nkCompare, left, right);
            n.FOp = op;
            return Add(std::move(n));
        }
        // An operand with no operator after it stands as a condition of its own, such as a Boolean
        // field.
        return Add(TNode(TNode::nkTruth, left));
    }

    int Operand() {
        TNode n(TNode::nkLiteral);
        switch (FToken.FKind) {
        case tkText:
            n.FClass = TValueClass::Text;
            n.FLiteral = Variant(FToken.FText);
            break;
        case tkNumber: {
            std::int64_t i = 0;
            double d = 0;
            // The integer form is tried first, so that a large 64-bit literal stays exact; "1.5"
            // and "2e3" become doubles. A run such as "1.2.3" is read as one token and fails here.
            if (TryStrToInt64(FToken.FText, i)) {
                n.FClass = TValueClass::LargeInt;
                n.FLiteral = Variant::FromInt64(i);
            } else if (TryStrToFloat(FToken.FText, d, TFormatSettings::Invariant())) {
                n.FClass = TValueClass::Float;
                n.FLiteral = Variant(d);
            } else {
                Fail();
            }
            break;
        }
        case tkName:
            if (IsWord("TRUE") || IsWord("FALSE")) {
                n.FClass = TValueClass::Boolean;
                n.FLiteral = Variant(IsWord("TRUE"));
            } else if (IsWord("NULL")) {
                // Comparing with this literal does not match; testing for null takes IS NULL.
                n.FLiteral = Variant::Null();
            } else {
                // Raises for an unknown name, so a field node in the tree refers to a field that
                // was found.
                TField* field = FFields.FieldByName(FToken.FText);
                n.FKind = TNode::nkField;
                n.FValueIndex = field->FieldNo() - 1;
                n.FClass = ValueClassOf(field->DataType());
            }
            break;
        default: Fail();
        }
        Advance();
        return Add(std::move(n));
    }

    // Replaces FToken by the token at FPos and moves FPos past it. At the end of the text the
    // fresh token stays tkEnd, however often this is called.
    void Advance() {
        const qsizetype n = FText.size();
        while (FPos < n && FText[FPos].unicode() <= u' ') ++FPos;
        FToken = TToken();
        if (FPos >= n) return;
        const QChar c = FText[FPos];
        if (c == u'(' || c == u')') {
            FToken.FKind = c == u'(' ? tkOpen : tkClose;
            ++FPos;
            return;
        }
        if (c == u'\'') {
            FToken.FKind = tkText;
            ++FPos;
            for (;;) {
                if (FPos >= n) Fail();
                if (FText[FPos] == u'\'') {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    if (FPos + 1 < n && FText[FPos + 1] == u'\'') {
                        FToken.FText += u'\'';
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    return;
                }
                FToken.FText += FText[FPos++];
            }
        }
        if (c == u'[') {
            // The name runs to the first closing bracket, so it may hold spaces and signs but not
            // that bracket.
            const qsizetype close = FText.indexOf(u']', FPos + 1);
            if (close < 0) Fail();
            FToken.FKind = tkName;
            FToken.FBracketed = true;
            FToken.FText = FText.mid(FPos + 1, close - FPos - 1);
            FPos = close + 1;
            return;
        }
        if (ReadOperator()) return;
        // A sign belongs to the number only when a digit or a point follows directly. There is no
        // arithmetic: "A-1" gives the name A and the number -1, which the parser then refuses.
        const bool sign = (c == u'-' || c == u'+') && FPos + 1 < n &&
                          (FText[FPos + 1].isDigit() || FText[FPos + 1] == u'.');
        if (c.isDigit() || sign || (c == u'.' && FPos + 1 < n && FText[FPos + 1].isDigit())) {
            const qsizetype start = FPos;
            if (sign) ++FPos;
            while (FPos < n && (FText[FPos].isDigit() || FText[FPos] == u'.')) ++FPos;
            if (FPos < n && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
                ++FPos;
                if (FPos < n && (FText[FPos] == u'+' || FText[FPos] == u'-')) ++FPos;
                while (FPos < n && FText[FPos].isDigit()) ++FPos;
            }
            FToken.FKind = tkNumber;
            FToken.FText = FText.mid(start, FPos - start);
            return;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = FPos;
            while (FPos < n && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_')) ++FPos;
            FToken.FKind = tkName;
            FToken.FText = FText.mid(start, FPos - start);
            return;
        }
        Fail();
    }

    bool ReadOperator() {
        static const struct {
            const char16_t* FText;
            // The two-character operators must come first in the table, or "<=" would be read as
            // "<" with a stray "=" behind it.
            TCompareOp FOp;
        } ops[] = {{u"<>", coNotEqual}, {u"!=", coNotEqual}, {u"<=", coLessEqual}, {u">=", coGreaterEqual},
                   {u"=", coEqual},     {u"<", coLess},      {u">", coGreater}};
        for (const auto& op : ops) {
            const QStringView t(op.FText);
            if (QStringView(FText).mid(FPos).startsWith(t)) {
                FToken.FKind = tkOperator;
                FToken.FOp = op.FOp;
                FPos += t.size();
                return true;
            }
        }
        return false;
    }

    const QString& FText;
    const TFields& FFields;
    std::vector<TNode>& FNodes;
    qsizetype FPos = 0;
    TToken FToken;
};

// Lives as long as the program, so that operand can return a reference to it for a value that is
// absent.
const Variant kNull = Variant::Null();

} // namespace

TFilterExpression::TFilterExpression(const QString& text, const TFields& fields, bool caseInsensitive)
    : FCaseInsensitive(caseInsensitive) {
    // The parser is gone when the constructor ends; the nodes keep copies of the literals and
    // nothing that refers to the text or the fields.
    TParser parser(text, fields, FNodes);
    FRoot = parser.ParseAll();
}

// Defined here because destroying the nodes needs the full TNode, which the header does not
// define.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Matches(const std::vector<Variant>& values) const {
    // Operands are leaves; evaluation recurses only as deep as parentheses
    // and NOTs nest, which the parser bounds.
    auto operand = [&](int index, TValueClass& cls) -> const Variant& {
        const TNode& n = FNodes[static_cast<std::size_t>(index)];
        cls = n.FClass;
        if (n.FKind == TNode::nkLiteral) return n.FLiteral;
        const auto i = static_cast<std::size_t>(n.FValueIndex);
        // A record with fewer values than the field's position reads as Null. An index of -1
        // becomes a huge unsigned number and ends the same way.
        return i < values.size() ? values[i] : kNull;
    };
    // The lambda receives itself as self, since it cannot name itself while being defined. OR and
    // AND stop at the first term that decides the result.
    auto eval = [&](auto& self, int index) -> bool {
        const TNode& n = FNodes[static_cast<std::size_t>(index)];
        switch (n.FKind) {
        case TNode::nkOr:
            for (int term : n.FTerms)
                if (self(self, term)) return true;
            return false;
        case TNode::nkAnd:
            for (int term : n.FTerms)
                if (!self(self, term)) return false;
            return true;
        // Conditions are true or false, with no third state. For a null A, "A <> 1" is false, yet
        // "NOT (A = 1)" is true, because the inner comparison gave false.
        case TNode::nkNot: return !self(self, n.FLeft);
        case TNode::nkIsNull:
        case TNode::nkIsNotNull: {
            TValueClass cls;
            const Variant& v = operand(n.FLeft, cls);
            const bool isNull = v.IsNull() || v.IsEmpty();
            return n.FKind == TNode::nkIsNull ? isNull : !isNull;
        }
        case TNode::nkTruth: {
            TValueClass cls;
            const Variant& v = operand(n.FLeft, cls);
            // Just a Boolean true passes; the number 1 and the text 'True' are not converted here.
            return v.VType() == varBoolean && v.RawBool();
        }
        case TNode::nkCompare: {
            TValueClass leftClass, rightClass;
            const Variant& left = operand(n.FLeft, leftClass);
            const Variant& right = operand(n.FRight, rightClass);
            int order = 0;
            // A null operand or a text that does not convert makes the comparison false instead of
            // raising, so filtering goes on with the next record.
            if (!CompareMixedValues(leftClass, left, rightClass, right, FCaseInsensitive, order))
                return false;
            switch (n.FOp) {
            case coEqual: return order == 0;
            case coNotEqual: return order != 0;
            case coLess: return order < 0;
            case coGreater: return order > 0;
            case coLessEqual: return order <= 0;
            case coGreaterEqual: return order >= 0;
            }
            return false;
        }
        // The parser wraps a bare operand in a truth node, so these kinds are read through operand
        // and not evaluated as conditions.
        case TNode::nkField:
        case TNode::nkLiteral: break;
        }
        return false;
    };
    return FRoot >= 0 && eval(eval, FRoot);
}

} // namespace kv
