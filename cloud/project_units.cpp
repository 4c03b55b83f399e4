/*
 * Turns parameter records into script units of the open project. LoadProjectScriptUnits filters
 * the application object's records by kind and deletion, and AddUnitOfRecord puts each text
 * through NormalizeClassUnitText before AddProjectUnit gets it. GetProjectParam uses
 * AddUnitOfRecord as well, there with the check for units already present.
 */
#include "cloud/project_units.h"

#include "cloud/project_params.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "languages/product_scripter.h"
#include "platform/rtl/json.h"
#include "platform/rtl/strings.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv {

namespace {

// "{$CLASS NAME}" and every line followed by CR LF; the text as it was when
// the name comes out empty.
QString WithClassDirective(const QString& original, const QString& name, const QStringList& lines) {
    if (name.isEmpty()) return original;
    // No line break follows the directive, so the lines of the trimmed unit text keep their
    // numbers.
    QString out = QStringLiteral("{$CLASS ") + name + QLatin1Char('}');
    for (const QString& line : lines) out += line + QStringLiteral("\r\n");
    return out;
}

QString Before(const QString& text, const QString& separator) {
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

} // namespace

QString NormalizeClassUnitText(const QString& AText) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = Trim(AText).split(lineBreak);
    qsizetype typeLine = -1;
    qsizetype classLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (typeLine < 0 && UpperCase(Trim(lines[i])).contains(QLatin1String("TYPE"))) typeLine = i;
        if (classLine < 0 && lines[i].contains(QLatin1Char('=')) &&
            UpperCase(lines[i]).contains(QLatin1String("CLASS")))
            classLine = i;
    }
    // Here the caller's own text goes back, untrimmed and with its original line breaks.
    if (typeLine < 0 || classLine < 0 || classLine < typeLine) return AText;
    // The name is taken before the braces go in below, so they cannot end up in it.
    QString name = UpperCase(Trim(lines[classLine]));
    // For "TYPE TFoo = CLASS(TBase)" the part before "=" is "TYPE TFOO "; what follows "TYPE",
    // once trimmed, gives TFOO.
    if (typeLine == classLine) {
        lines[typeLine] = QLatin1Char('{') + lines[typeLine] + QLatin1Char('}');
        name = Before(name, QStringLiteral("="));
        const qsizetype type = name.indexOf(QLatin1String("TYPE"));
        if (type >= 0) name = name.mid(type + 4);
    } else {
        // One comment spans both lines and everything between: "type" and "TFoo = class(TBase)"
        // become "{type" and "TFoo = class(TBase)}", with the name TFOO.
        lines[typeLine] = QLatin1Char('{') + lines[typeLine];
        lines[classLine] += QLatin1Char('}');
        name = Before(name, QStringLiteral("="));
    }
    return WithClassDirective(AText, Trim(name), lines);
}

void AddUnitOfRecord(const TJSONObject& ARecord, const QString& AKind, bool ASkipPresent) {
    const TKvaApp* app = AppObject();
    if (!app) return;
    const QString name = ParamMemberText(ARecord, QStringLiteral("Param_Name"));
    // Every lookup of the object units would add them once more.
    if (ASkipPresent && app->FActiveScripter && app->FActiveScripter->FindScriptByUnitName(name)) return;
    AddProjectUnit(NormalizeClassUnitText(ReadParamValue(ARecord).Value_Text), name, AKind);
}

void LoadProjectScriptUnits() {
    const TKvaApp* app = AppObject();
    if (!app) return;
    for (const TJSONObject* record : ParseProjectParamArray(app->Global_ProjectParamJSON)) {
        const QString kind = UpperCase(ParamMemberText(*record, QStringLiteral("Value_Str")));
        if (kind != QLatin1String("NXOBJECT") && kind != QLatin1String("NXLIBRARY") &&
            kind != QLatin1String("NXFORMCODE"))
            continue;
        if (IsDeletedParam(*record)) continue;
        // The check for present units stays off here, so a name that occurs twice in the text is
        // handed on twice.
        AddUnitOfRecord(*record, kind);
    }
}

} // namespace kv
