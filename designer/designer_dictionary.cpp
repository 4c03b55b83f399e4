/*
 * Keeps the designer's texts in two fixed tables and one current copy. Readers get a reference to
 * the copy, and choosing a language overwrites it in place from the matching table. The switch
 * touches no window: a caption already set keeps its old text until its owner reads the table
 * again.
 */
#include "designer/designer_dictionary.h"

#include "designer/designer_error.h"
#include "platform/rtl/format.h"

namespace kv {

using namespace Qt::StringLiterals;

// Field order: rDictionary's.
const rDictionary& TurkishDictionary() {
    // Texts meet their fields by position alone, and as all are QString a swapped pair still
    // compiles. A field added to rDictionary needs its text at the same place in both tables.
    static const rDictionary table{
        u"Üzgünüm, Bilinmeyen bir hata ile karşılaşıldı"_s,
        u"Üzgünüm, Sistem isteğe cevap vermedi"_s,
        u"Geçersiz isim \"%s\""_s,
        u"Üzgünüm, Sistem bir hata ile karşılatı \"%s\""_s,
        u"Üzgünüm, Sistem bir hata ile karşılatı"_s,
        u"Kod"_s,
        u"Tasarım"_s,
        u"Tasarım Kodu"_s,
        u"Bileşenler"_s,
        u"Yapı"_s,
        u"Obje denetcisi"_s,
        u"Yeni birim sihirbazı"_s,
        u"Kavrena Proje Yöneticisi"_s,
        u"Birimler"_s,
        u"Kaynak Editörü"_s,
        u"Seç"_s,
        u"Özellikler"_s,
        u"Olaylar"_s,
        u"İsim"_s,
        u"Değer"_s,
        u"Sadece Kod"_s,
        u"Kavrena Form"_s,
        u"Pencereler"_s,
        u"Kaynak Editörü"_s,
        u"Yapı"_s,
        u"Bileşenler"_s,
        u"Obje Denetcisi"_s,
        u"Birimler"_s,
        u"Tamam"_s,
        u"İptal"_s,
        u"Birim İsmi"_s,
        u"Yeni Birim"_s,
        u"Birime bir isim verin"_s,
        u"Lütfen Bekleyin"_s,
    };
    return table;
}

const rDictionary& EnglishDictionary() {
    static const rDictionary table{
        u"Sorry, An unknown error was encountered"_s,
        u"Sorry, System did not respond to the request"_s,
        u"Invalid name \"%s\""_s,
        u"Sorry, System encountered an error  \"%s\""_s,
        u"Sorry, System encountered an error"_s,
        u"Code"_s,
        u"Design"_s,
        u"Design Code"_s,
        u"Objecst"_s,
        u"Structer"_s,
        u"Inspector"_s,
        u"New unit wizard"_s,
        u"Kavrena Project Manager"_s,
        u"Units"_s,
        u"Source Editor"_s,
        u"Select"_s,
        u"Properties"_s,
        u"Events"_s,
        u"Name"_s,
        u"Value"_s,
        u"Only Code"_s,
        u"Kavrena Form"_s,
        u"Windows"_s,
        u"Source Editor"_s,
        u"Structer"_s,
        u"Objects"_s,
        u"Inspector"_s,
        u"Units"_s,
        u"OK"_s,
        u"Cancel"_s,
        u"Unit Name"_s,
        u"New Unit"_s,
        u"Give a unit name"_s,
        u"Please Wait"_s,
    };
    return table;
}

namespace {

// A copy, so that a switch does not write into the Turkish table itself. It is built on the first
// call, whichever caller comes first.
rDictionary& CurrentDictionaryTable() {
    static rDictionary current = TurkishDictionary();
    return current;
}

} // namespace

// The reference stays valid across a language switch but its texts change; a caller that must keep
// a text copies the string.
const rDictionary& Dictionary() { return CurrentDictionaryTable(); }

void SetDictionaryLanguage(const QString& code) {
    const QString lower = code.toLower();
    if (lower == u"tr")
        CurrentDictionaryTable() = TurkishDictionary();
    else if (lower == u"en")
        CurrentDictionaryTable() = EnglishDictionary();
    else
        throw wFFM(u"Language "_s + code + u" is not supported"_s);
}

// With the English Res_Err_InvalidName and the argument a-b this gives: Invalid name "a-b".
QString DictionaryFormat(const QString& text, const QString& argument) { return Format(text, {argument}); }

} // namespace kv
