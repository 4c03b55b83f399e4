#pragma once
// The designer's text table. The designer does not use the client's
// bilingual texts: it has one Turkish and one English table, and one
// current table that every designer window and page reads when it sets its
// captions and builds its messages. The Turkish table is current until a
// language is chosen. The texts stand as the product ships them, its
// spellings included.

#include <QString>

namespace kv {

struct rDictionary {
    QString Res_Err_Unknown;
    QString Res_Err_GetGuid;
    QString Res_Err_InvalidName; // one "%s": the name
    QString Res_Err_SysErrorW;   // one "%s": the reason
    QString Res_Err_SysError;
    QString Res_Com_Tab2_1;
    QString Res_Com_Tab2_2;
    QString Res_Com_Tab2_3;
    QString Res_Com_Form1;
    QString Res_Com_Form2;
    QString Res_Com_Form3;
    QString Res_Com_Form4;
    QString Res_Com_Form5;
    QString Res_Com_Form6;
    QString Res_Com_Form7;
    QString Res_Com_Form1_But1;
    QString Res_Com_Form3_Tab1_1;
    QString Res_Com_Form3_Tab1_2;
    QString Res_Com_Form3_ObjIns_1;
    QString Res_Com_Form3_ObjIns_2;
    QString Res_Com_Form4_Rad1;
    QString Res_Com_Form4_Rad2;
    QString Res_Com_Form5_Menu1;
    QString Res_Com_Form5_Menu2;
    QString Res_Com_Form5_Menu3;
    QString Res_Com_Form5_Menu4;
    QString Res_Com_Form5_Menu5;
    QString Res_Com_Form5_Menu6;
    QString Res_Dia_OK;
    QString Res_Dia_Cancel;
    QString Res_Dia_UName;
    QString Res_Dia_NewUnit;
    QString Res_Dia_GiveUnitName;
    QString Res_Dia_PleaseWait;
};

const rDictionary& TurkishDictionary();
const rDictionary& EnglishDictionary();
// The current table.
const rDictionary& Dictionary();
// "tr" or "en" in any letter case makes that table current; another code
// raises wFFM "Language <code> is not supported" and changes nothing.
void SetDictionaryLanguage(const QString& code);
// A "%s" text of the table with its argument in place.
QString DictionaryFormat(const QString& text, const QString& argument);

} // namespace kv
