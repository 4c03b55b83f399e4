// The list's export: one CSV line per listed record (or basket row),
// written into the project's files folder and opened with the desktop's
// program; a file that cannot be written says why.
#include "business/list_template_form.h"

#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "shell/shell_open.h"

#include <QDir>
#include <QSaveFile>
#include <QStringList>

namespace kv {

QString ListCsvField(const QString& AText) {
    // A spreadsheet runs a cell that begins like a formula ("=", "+", "-",
    // "@", a tab or a carriage return): a leading apostrophe keeps it text.
    static const QString formula = QStringLiteral("=+-@\t\r");
    const QString text = !AText.isEmpty() && formula.contains(AText[0]) ? QLatin1Char('\'') + AText : AText;
    // A separator, quote or line break inside a text would shift the
    // fields of the line: such a field is quoted, its quotes doubled.
    static const QString special = QStringLiteral(";\"\r\n");
    bool quote = false;
    for (QChar c : text)
        if (special.contains(c)) quote = true;
    if (!quote) return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString ListExportFileName(const QString& AName) {
    // The breadcrumb holds record names: every character that could leave
    // the folder or is not allowed in a file name becomes "_", and a name
    // of dots only is no name; a leading dot (a hidden file) goes too.
    QString name;
    for (QChar c : AName.trimmed())
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QLatin1Char(':'))
                    ? QLatin1Char('_')
                    : c;
    for (int i = 0; i < name.size() && name[i] == QLatin1Char('.'); ++i) name[i] = QLatin1Char('_');
    bool dotsOnly = true;
    for (QChar c : name)
        if (c != QLatin1Char('.') && c != QLatin1Char('_')) dotsOnly = false;
    if (name.isEmpty() || dotsOnly) name = QStringLiteral("List");
    return name + QStringLiteral(".csv");
}

void T_FrmBaseTemplateForm::ListViewToExcel() {
    QStringList lines;
    if (FormListView->IsVisible()) {
        static const char* const columns[] = {"MAIN_TEXT",   "SUB_TEXT",         "SIDE_TEXT_TOP",
                                              "SIDE_TEXT_CENTER", "FOOTER_TEXT", "SIDE_TEXT_BOTTOM"};
        for (int i = 0; i < FormListView->Items()->Count(); ++i) {
            TListViewItem* item = FormListView->Items()->Item(i);
            QStringList fields;
            for (const char* column : columns)
                fields << ListCsvField(item->Data(QString::fromLatin1(column)).AsString());
            // The key: GUID and code, two fields.
            const QString key = item->Detail();
            const int cut = key.indexOf(QLatin1Char(';'));
            fields << ListCsvField(cut < 0 ? key : key.left(cut));
            fields << ListCsvField(cut < 0 ? QString() : key.mid(cut + 1));
            lines << fields.join(QLatin1Char(';'));
        }
    } else if (FormListBasket->IsVisible()) {
        // A basket row: its texts and the amount typed into it.
        static const char* const columns[] = {"MAIN_TEXT",        "SUB_TEXT",    "SIDE_TEXT_TOP",
                                              "SIDE_TEXT_CENTER", "FOOTER_TEXT", "SIDE_TEXT_BOTTOM",
                                              "EdtAmount"};
        for (int i = 0; i < FormListBasket->Count(); ++i) {
            TListBoxItem* row = FormListBasket->ListItems(i);
            QStringList fields;
            for (const char* column : columns)
                fields << ListCsvField(row->StylesData(QString::fromLatin1(column)).AsString());
            lines << fields.join(QLatin1Char(';'));
        }
    }
    if (lines.join(QString()).trimmed().isEmpty()) return;

    TKvaApp* app = AppObject();
    const QString folder = app ? app->FAppFilesPath : QString();
    const QString caption = LblBrowse ? LblBrowse->Text() : QString();
    const QString name = ListExportFileName(caption.isEmpty() ? FormDisplayName : caption);
    const auto failed = [&name](const QString& why) {
        RzMes(LocalizeText(
                  QStringLiteral("The list could not be saved as %1: %2|Liste %1 olarak kaydedilemedi: %2"))
                  .arg(name, why));
    };
    // Without a project's files folder the file would land wherever the
    // program happens to run.
    if (folder.isEmpty()) {
        failed(LocalizeText(QStringLiteral("no project is open|açık proje yok")));
        return;
    }
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit()) {
        failed(file.errorString());
        return;
    }
    TShellOpen::Open(path);
}

} // namespace kv
