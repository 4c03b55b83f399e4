#include "script_runner.h"

#include "engine/engine_errors.h"
#include "engine/script_value.h"
#include "languages/product_scripter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kv {

namespace {
// An array prints its elements one per line; everything else as text.
QString ResultText(const TScriptValue& value) {
    const TScriptValue& v = value.Deref();
    if (v.IsArray()) {
        QStringList lines;
        for (const TScriptValue& item : v.ArrayItems()) lines << ResultText(item);
        return lines.join(u'\n');
    }
    return ScriptValueToString(v);
}
} // namespace

TScriptRunResult RunScriptText(const QString& text, const QString& unitName) {
    TScriptRunResult r;
    try {
        NXOScripter scripter(nullptr, DetectScriptLanguage(text));
        TsxScript* unit = scripter.CurrentScript();
        unit->SetUnitName(unitName);
        unit->SetSourceText(text);
        r.Output = ResultText(scripter.Execute());
        r.Ok = true;
    } catch (const EsxCompileError& e) {
        r.Error = QStringLiteral("Compile error: ") + e.Message();
    } catch (const EsxScripterRuntime& e) {
        r.Error = QStringLiteral("Run-time error at %1, %2: %3").arg(e.Row()).arg(e.Col()).arg(e.OriginalMessage());
    } catch (const EAbort&) {
        r.Error = QStringLiteral("Aborted");
    } catch (const Exception& e) {
        r.Error = e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return r;
}

TScriptRunResult RunScriptFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TScriptRunResult r;
        r.Error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return r;
    }
    return RunScriptText(QString::fromUtf8(file.readAll()), QFileInfo(path).completeBaseName());
}

} // namespace kv
