// Compiler directives in comments, and the reserved-word filter on names.

#include "languages/base/nxo_pascal_script.h"

#include "platform/rtl/strings.h"

namespace kv {

namespace {

// The text after the first blank that follows the directive word, up to the
// next "}" (or the remark's end less its closing character), trimmed; empty
// when no blank follows the word.
QString DirectiveArgument(const QString& remark, int wordEnd) {
    int blank = -1;
    for (int i = wordEnd; i < remark.size(); ++i)
        if (remark[i].unicode() <= 32) {
            blank = i;
            break;
        }
    if (blank < 0) return QString();
    const int close = remark.indexOf(u'}', blank + 1);
    const int end = close >= 0 ? close : remark.size() - 1;
    return Trim(remark.mid(blank + 1, std::max(0, end - blank - 1)));
}

} // namespace

void TsxNXOPascalScript::ExtractRemark(TsxSyntaxParser* parser, int startPos, int finalPos) {
    // The matcher hands a remark over again each time it backs up over it.
    if (startPos == FLastDirectiveStart && finalPos == FLastDirectiveFinal) return;
    const QString remark = parser->Input().mid(startPos - 1, finalPos - startPos + 1);
    const QString upper = UpperCase(remark);
    enum { dkNone, dkForm, dkClass } kind = dkNone;
    int wordEnd = -1;
    const int form = upper.indexOf(QLatin1String("{$FORM"));
    if (form >= 0) {
        kind = dkForm;
        wordEnd = form + 6;
    }
    // A remark with both directives is a class directive.
    const int cls = upper.indexOf(QLatin1String("{$CLASS"));
    if (cls >= 0) {
        kind = dkClass;
        wordEnd = cls + 7;
    }
    if (kind == dkNone) return;
    FLastDirectiveStart = startPos;
    FLastDirectiveFinal = finalPos;
    const QString argument = DirectiveArgument(remark, wordEnd);
    // While remarks are read the scanning position means nothing: the
    // errors point at the remark.
    if (kind == dkForm) {
        const int comma = argument.indexOf(u',');
        const QString className = Trim(comma >= 0 ? argument.left(comma) : argument);
        const QString fileName = comma >= 0 ? Trim(argument.mid(comma + 1)) : QString();
        if (className.isEmpty() || fileName.isEmpty())
            CompileErrorAt(
                QStringLiteral(
                    "Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\""),
                startPos);
        DeclareAsForm(className, fileName, startPos);
    } else {
        if (argument.isEmpty())
            CompileErrorAt(
                QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\""),
                startPos);
        DeclareAsClass(argument);
    }
}

bool TsxNXOPascalScript::AcceptIdentifier(TNoTerminalNode* node) {
    // StrToken: a remark right after a name lies inside the name's node.
    if (!FProfile->IsReservedWord(node->StrTokenView())) return true;
    // A member after "." may be named like a reserved word: its node sits in
    // a call, value or target nested in one of its own kind.
    const TNoTerminalNode* parent = node->ParentNode();
    const TNoTerminalNode* grandparent = parent ? parent->ParentNode() : nullptr;
    return parent && grandparent && parent->NoTerminalIndex() == grandparent->NoTerminalIndex();
}

} // namespace kv
