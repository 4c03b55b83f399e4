#pragma once
// What a cloud operation shows when the internet probe fails. The catalogue
// says it in English only; the business-data operations show a bilingual
// text whose Turkish half starts with a number that tells the call site
// apart (the shown half is picked by LocalizeText).

#include <QString>

namespace kv {

// "Please check your internet connection".
QString CatalogueOfflineMessage();
// "Please check your internet connection|" + <n> + "İnternet Bağlantınızı
// Kontrol Ediniz"; n 0 gives the text without a number.
QString BusinessOfflineMessage(int ASiteNumber);

} // namespace kv
