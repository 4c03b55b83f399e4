#include "platform/base/localization.h"

#include "platform/base/text_helpers.h"

#include <mutex>

namespace kv {

namespace {

std::mutex gOverrideLock;
QString gOverride;

// The template words in the order they are replaced: a longer word before
// any word it contains ("Customer" before "Custom").
struct TTemplateWord {
    const char16_t* English;
    const char16_t* Turkish;
};
constexpr TTemplateWord kTemplateWords[] = {
    {u"Item", u"Öğe"},         {u"Product", u"Ürün"},      {u"Customer", u"Müşteri"}, {u"Task", u"Görev"},
    {u"Employee", u"Çalışan"}, {u"Member", u"Üye"},        {u"TType", u"Tip"},        {u"Group", u"Grup"},
    {u"Master", u"Belge"},     {u"Activity", u"Aktivite"}, {u"Custom", u"Özel"},      {u"Pollquiz", u"Soru"},
};

// The language of a POSIX locale name: "tr_TR.UTF-8@euro" gives "tr".
QString LanguageOfLocaleName(const QString& name) {
    qsizetype end = name.size();
    for (QChar stop : {u'_', u'.', u'@'}) {
        qsizetype at = name.indexOf(stop);
        if (at >= 0 && at < end) end = at;
    }
    QString language = name.left(end);
    // The C locale names no language.
    if (language == u"C" || language == u"POSIX") return QString();
    return language;
}

} // namespace

QString GetPlatformLanguage() {
    {
        std::lock_guard<std::mutex> guard(gOverrideLock);
        if (!gOverride.isNull()) return gOverride;
    }
    // As gettext picks the language of messages: the locale of LC_ALL,
    // LC_MESSAGES or LANG, overridden by the first entry of LANGUAGE unless
    // that locale is the C locale.
    QString locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty()) break;
    }
    const QString language = LanguageOfLocaleName(locale);
    if (language.isEmpty()) return language;
    const QString preferred = qEnvironmentVariable("LANGUAGE").section(u':', 0, 0);
    return preferred.isEmpty() ? language : LanguageOfLocaleName(preferred);
}

void SetPlatformLanguageOverride(const QString& languageId) {
    std::lock_guard<std::mutex> guard(gOverrideLock);
    gOverride = languageId;
}

bool IsTurkishLocale() {
    // Each comparison asks anew, as the locale may change in between.
    return GetPlatformLanguage() == u"tr" || GetPlatformLanguage() == u"tu" ||
           GetPlatformLanguage() == u"tr-TR";
}

QString LocalizeText(const QString& Text) {
    if (!Text.contains(u'|')) return Text;
    return IsTurkishLocale() ? TextAfter(Text, QStringLiteral("|")) : TextBefore(Text, QStringLiteral("|"));
}

QString LocalizeTemplateWords(const QString& Text) {
    if (!IsTurkishLocale()) return Text;
    QString result = Text;
    for (const TTemplateWord& word : kTemplateWords)
        result.replace(QString::fromUtf16(word.English), QString::fromUtf16(word.Turkish), Qt::CaseSensitive);
    return result;
}

} // namespace kv
