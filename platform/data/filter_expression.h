#pragma once
// A dataset's local filter text, parsed once and tested against records.
//
//   expression := term { OR term }
//   term       := factor { AND factor }
//   factor     := NOT factor | "(" expression ")" | operand [ test ]
//   test       := IS [ NOT ] NULL | ( "=" | "<>" | "!=" | "<" | ">" | "<=" | ">=" ) operand
//   operand    := field name | [field name] | 'text' ('' for a quote) | number | TRUE | FALSE | NULL
//
// Key words ignore case; field names are found ignoring ASCII case. A
// comparison with a null side is false ("<>" included); a text compared
// with a number, Boolean or date-time is read as one, and the comparison is
// false when it does not read. Texts compare case-sensitively unless the
// filter ignores case. An operand alone is true when it is a true Boolean.
// A malformed text raises EDatabaseError "Invalid filter expression: %s",
// an unknown field the field-not-found error.

#include "platform/rtl/variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace kv {

class TFields;

class TFilterExpression {
public:
    TFilterExpression(const QString& text, const TFields& fields, bool caseInsensitive);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression&) = delete;
    TFilterExpression& operator=(const TFilterExpression&) = delete;

    // The record's values by field number.
    bool Matches(const std::vector<Variant>& values) const;

    struct TNode;

private:
    std::vector<TNode> FNodes;
    int FRoot = -1;
    bool FCaseInsensitive;
};

} // namespace kv
