#pragma once
// The code editor's syntax colours: keywords, strings, numbers and
// comments of the Pascal-like and the JavaScript-like languages; the other
// languages show plain.

#include "platform/packs/ux_memo.h"

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

namespace kv {

class TUxMemoHighlighter : public QSyntaxHighlighter {
public:
    explicit TUxMemoHighlighter(QTextDocument* document);
    void SetLanguage(TUxMemoLanguage language);
    TUxMemoLanguage Language() const { return FLanguage; }

protected:
    void highlightBlock(const QString& text) override;

private:
    struct TRule {
        QRegularExpression Pattern;
        QTextCharFormat Format;
    };
    // Block comments: start and end, and the state a block left open.
    struct TBlockComment {
        QRegularExpression Start;
        QRegularExpression End;
    };
    TUxMemoLanguage FLanguage = mlPlainText;
    std::vector<TRule> FRules;
    std::vector<TBlockComment> FBlockComments;
    QTextCharFormat FCommentFormat;
};

} // namespace kv
