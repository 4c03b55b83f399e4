// Expressions and literals. Operands emit their pushes as they are scanned;
// operators wait among the pending ones until an operator that binds less
// tightly, or the end of the expression, lets them go. Equal precedences
// therefore apply left to right.

#include "languages/base/nxo_pascal_script.h"

#include "engine/scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

#include <cmath>

namespace kv {

void TsxNXOPascalScript::BeforeExpression(TNoTerminalNode*) {
    FExpressionStarts.push_back(FPendingOperators.size());
}

void TsxNXOPascalScript::EmitPendingOperator(const TPendingOperator& pending) {
    Emit(pending.Instruction);
    // Under short evaluation a decided left operand jumps here.
    if (Scripter() && Scripter()->ShortBooleanEval &&
        (pending.Instruction == inOperOr || pending.Instruction == inOperAnd))
        DefineLabel(QStringLiteral("@Oper") + QString::number(pending.Number));
}

void TsxNXOPascalScript::AfterExpression(TNoTerminalNode*) {
    if (FExpressionStarts.empty()) return;
    const std::size_t start = FExpressionStarts.back();
    FExpressionStarts.pop_back();
    while (FPendingOperators.size() > start) {
        const TPendingOperator pending = FPendingOperators.back();
        FPendingOperators.pop_back();
        EmitPendingOperator(pending);
    }
}

void TsxNXOPascalScript::BinaryOperator(TNoTerminalNode* node) {
    const TsxOperatorEntry* entry = FProfile->FindOperator(UpperCase(TrimRight(node->StrToken())));
    if (!entry) return; // the grammar offers no other operator
    const int number = ++FOperatorCount;
    const std::size_t start = FExpressionStarts.empty() ? 0 : FExpressionStarts.back();
    while (FPendingOperators.size() > start && FPendingOperators.back().Precedence <= entry->Precedence) {
        const TPendingOperator pending = FPendingOperators.back();
        FPendingOperators.pop_back();
        EmitPendingOperator(pending);
    }
    if (Scripter() && Scripter()->ShortBooleanEval) {
        if (entry->Instruction == inOperOr)
            EmitJump(inTestIfTrue, QStringLiteral("@Oper") + QString::number(number));
        else if (entry->Instruction == inOperAnd)
            EmitJump(inTestIfFalse, QStringLiteral("@Oper") + QString::number(number));
    }
    FPendingOperators.push_back({entry->Instruction, entry->Precedence, number});
}

void TsxNXOPascalScript::UnaryOperator(TNoTerminalNode* node) {
    const int number = ++FOperatorCount;
    const QString token = UpperCase(TrimRight(node->StrToken()));
    TInstruction op;
    if (token == QLatin1String("-"))
        op = inOperNeg;
    else if (token == QLatin1String("NOT"))
        op = inOperNot;
    else
        return;
    FPendingOperators.push_back({op, FProfile->PrecedenceOf(op), number});
}

// ---------------------------------------------------------------- literals

double TsxNXOPascalScript::ParseFloatLiteral(const QString& token) {
    // Literals do not depend on the locale: [sign] digits [. digits] [e [sign] digits].
    QByteArray text;
    text.reserve(token.size());
    int i = 0;
    const int n = token.size();
    auto digits = [&]() {
        const int start = i;
        while (i < n && token[i] >= u'0' && token[i] <= u'9') text += char(token[i++].unicode());
        return i > start;
    };
    bool ok = true;
    if (i < n && (token[i] == u'-' || token[i] == u'+')) {
        if (token[i] == u'-') text += '-';
        ++i;
    }
    ok = digits();
    if (ok && i < n && token[i] == u'.') {
        text += '.';
        ++i;
        ok = digits();
    }
    if (ok && i < n && (token[i] == u'e' || token[i] == u'E')) {
        text += 'e';
        ++i;
        if (i < n && (token[i] == u'-' || token[i] == u'+')) text += char(token[i++].unicode());
        ok = digits();
    }
    // A literal too large for a double is no number either.
    const double value =
        ok && i == n ? ReadDecimalAscii(text.constData(), text.constData() + text.size()) : 0;
    if (!ok || i != n || !std::isfinite(value))
        throw EConvertError(QStringLiteral("Invalid number \"%1\"").arg(token));
    return value;
}

void TsxNXOPascalScript::RealLiteral(TNoTerminalNode* node) {
    const QString token = node->StrToken();
    if (node->Count() == 0) {
        // A number without fraction and exponent is an integer; one that does
        // not fit in 64 bits is the platform's conversion error.
        Emit(inPushInteger)->valueInt64 = StrToInt64(token);
        return;
    }
    Emit(inPushDouble)->vDouble = ParseFloatLiteral(token);
}

void TsxNXOPascalScript::HexLiteral(TNoTerminalNode* node) {
    // 32 bits: each digit shifts in from the right, the ninth pushes the
    // first out; the result is widened with its sign.
    std::uint32_t value = 0;
    for (QChar ch : node->StrToken().mid(FProfile->HexPrefix.size())) {
        const char16_t c = AsciiUpper(ch.unicode());
        const std::uint32_t digit = c <= u'9' ? std::uint32_t(c - u'0') : std::uint32_t(c - u'A' + 10);
        value = (value << 4) | (digit & 0xF);
    }
    Emit(inPushInteger)->valueInt64 = std::int64_t(std::int32_t(value));
}

QString TsxNXOPascalScript::DecodeStringLiteral(const QString& text, QChar delimiter) {
    QString result;
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == delimiter) {
            // Quoted characters as they are; two delimiters stand for one.
            ++i;
            while (i < n) {
                if (text[i] == delimiter) {
                    if (i + 1 < n && text[i + 1] == delimiter) {
                        result += delimiter;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                result += text[i++];
            }
        } else if (c == u'#') {
            // A character code: "#" decimal or "#$" hexadecimal, up to the
            // next "#", "$" or delimiter.
            ++i;
            const bool hex = i < n && text[i] == u'$';
            if (hex) ++i;
            const int start = i;
            while (i < n && text[i] != u'#' && text[i] != u'$' && text[i] != delimiter) ++i;
            const QString code = text.mid(start, i - start);
            bool ok = false;
            const uint value = code.toUInt(&ok, hex ? 16 : 10);
            result += ok ? QChar(char16_t(value)) : QChar(u'.');
        } else {
            ++i;
        }
    }
    return result;
}

void TsxNXOPascalScript::StringLiteral(TNoTerminalNode* node) {
    Emit(inPushString)->vString = DecodeStringLiteral(node->InputToken(), FProfile->StringDelimiter);
}

void TsxNXOPascalScript::VectorLiteral(TNoTerminalNode* node) {
    int count = 0;
    for (TNoTerminalNode* child : node->Nodes())
        if (IsRule(child, Rules().Expression)) ++count;
    Emit(inArrayOf)->vInteger = count;
}

} // namespace kv
