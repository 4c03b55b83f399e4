#pragma once
// Numbers as users type them, under Turkish and English settings: what a
// screen must make of each text. Screens whose edits are made for
// "0123456789," (the basket, a survey's decimal answer, the thread form's
// decimal inputs) read that comma as the decimal mark in either language;
// the record detail form reads by the settings alone. A refused text is
// never sent as another number.

#include "tests/business/key_typing.h"

#include "platform/base/localization.h"
#include "platform/base/typed_numbers.h"
#include "platform/rtl/format_settings.h"

#include <QString>
#include <vector>

namespace kv::test {

struct TTypedNumberCase {
    enum TOutcome { Number, Refused, Blank };
    const char* Text;
    TOutcome Outcome;
    double Value = 0;
};

struct TTypedLocale {
    const char* Language;
    QChar Decimal;
    QChar Thousands;
};

inline const TTypedLocale kTypedLocales[] = {{"tr", u',', u'.'}, {"en", u'.', u','}};

inline std::vector<TTypedNumberCase> TypedNumberCases(const TTypedLocale& ALocale, bool ACommaScreen) {
    using C = TTypedNumberCase;
    const bool turkish = ALocale.Decimal == u',';
    return {
        turkish || ACommaScreen ? C{"3,5", C::Number, 3.5} : C{"3,5", C::Refused},
        turkish ? C{"3.5", C::Refused} : C{"3.5", C::Number, 3.5},
        turkish ? C{"1.234,5", C::Number, 1234.5} : C{"1.234,5", C::Refused},
        turkish || ACommaScreen ? C{"12,5", C::Number, 12.5} : C{"12,5", C::Refused},
        C{"abc", C::Refused},
        C{"", C::Blank},
    };
}

// Puts a case's text into a number edit as it reaches one: typed key by
// key, so that the edit's filter has its say; a text of letters, which no
// number edit lets be typed, set as a project's script sets it.
inline void EnterTypedNumber(TCommonCustomForm* AForm, TCustomEdit* AEdit, const QString& AText) {
    bool letters = false;
    for (QChar c : AText) letters = letters || c.isLetter();
    if (letters)
        AEdit->SetText(AText);
    else
        TypeKeys(AForm, AEdit, AText);
}

// The user's settings and language for a test: the separators of the
// locale, messages in its language.
class TTypedLocalePin {
public:
    explicit TTypedLocalePin(const TTypedLocale& ALocale) : FSaved(FormatSettings()) {
        FormatSettings().DecimalSeparator = ALocale.Decimal;
        FormatSettings().ThousandSeparator = ALocale.Thousands;
        SetPlatformLanguageOverride(QLatin1String(ALocale.Language));
    }
    ~TTypedLocalePin() {
        FormatSettings() = FSaved;
        SetPlatformLanguageOverride(QStringLiteral("en"));
    }

private:
    TFormatSettings FSaved;
};

} // namespace kv::test
