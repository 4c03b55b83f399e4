#include "script_runner.h"

#include "engine/engine_errors.h"
#include "engine/script_value.h"
#include "languages/product_scripter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace kv {

namespace {

// An array prints its elements one per line, nested arrays in place (an
// empty one as an empty line); everything else as text. Walked with a
// stack of its own: a result may be nested thousands deep.
QString ResultText(const TScriptValue& value) {
    const TScriptValue& v = value.Deref();
    if (!v.IsArray()) return ScriptValueToString(v);
    struct TLevel {
        const std::vector<TScriptValue>* Items;
        std::size_t Next;
    };
    QStringList lines;
    std::vector<TLevel> levels{{&v.ArrayItems(), 0}};
    while (!levels.empty()) {
        TLevel& level = levels.back();
        if (level.Next == level.Items->size()) {
            levels.pop_back();
            continue;
        }
        const TScriptValue& item = (*level.Items)[level.Next++].Deref();
        if (!item.IsArray())
            lines << ScriptValueToString(item);
        else if (item.ArrayItems().empty())
            lines << QString();
        else
            levels.push_back({&item.ArrayItems(), 0});
    }
    return lines.join(u'\n');
}

// Counts the records a run executes and halts it past its bounds; the
// time is looked at every so many records.
struct TRunWatch {
    TScriptRunLimits Limits;
    TsxCustomScripter* Scripter = nullptr;
    QElapsedTimer Clock;
    std::int64_t Count = 0;
    QString Exceeded;

    static void OnRecord(void* data, TsxVirtualMachine&) {
        auto* w = static_cast<TRunWatch*>(data);
        ++w->Count;
        if (w->Limits.MaxInstructions > 0 && w->Count > w->Limits.MaxInstructions && w->Exceeded.isEmpty())
            w->Exceeded =
                QStringLiteral("Instruction limit exceeded (%1 instructions)").arg(w->Limits.MaxInstructions);
        if (w->Limits.TimeoutSeconds > 0 && (w->Count & 1023) == 0 &&
            w->Clock.elapsed() > w->Limits.TimeoutSeconds * 1000 && w->Exceeded.isEmpty())
            w->Exceeded = QStringLiteral("Time limit exceeded (%1 s)").arg(w->Limits.TimeoutSeconds);
        // Halting again at every record also ends the finally blocks the
        // halt runs.
        if (!w->Exceeded.isEmpty()) w->Scripter->Halt();
    }
};

} // namespace

TScriptRunResult RunScriptText(const QString& text, const QString& unitName, const TScriptRunLimits& limits,
                               std::optional<TScriptLanguage> language) {
    TScriptRunResult r;
    TRunWatch watch;
    watch.Limits = limits;
    try {
        NXOScripter scripter(nullptr, language ? *language : DetectScriptLanguage(text));
        TsxScript* unit = scripter.CurrentScript();
        unit->SetUnitName(unitName);
        unit->SetSourceText(text);
        if (limits.TimeoutSeconds > 0 || limits.MaxInstructions > 0) {
            watch.Scripter = &scripter;
            watch.Clock.start();
            TsxVirtualMachine* machine = unit->VirtualMachine();
            machine->OnExecHook = {&TRunWatch::OnRecord, &watch};
            machine->SetCallExecHookEvent(true);
        }
        const QString output = ResultText(scripter.Execute());
        if (watch.Exceeded.isEmpty()) {
            r.Output = output;
            r.Ok = true;
        }
    } catch (const EsxCompileError& e) {
        r.Error = QStringLiteral("Compile error: ") + e.Message();
    } catch (const EsxScripterRuntime& e) {
        r.Error = QStringLiteral("Run-time error at %1, %2: %3").arg(e.Row()).arg(e.Col()).arg(e.OriginalMessage());
    } catch (const EAbort&) {
        r.Error = QStringLiteral("Aborted");
    } catch (const Exception& e) {
        r.Error = e.ClassName() + QStringLiteral(": ") + e.Message();
    } catch (const std::bad_alloc&) {
        r.Error = QStringLiteral("Out of memory");
    }
    if (!watch.Exceeded.isEmpty()) {
        r.Ok = false;
        r.Error = watch.Exceeded;
    }
    return r;
}

TScriptRunResult RunScriptFile(const QString& path, const TScriptRunLimits& limits,
                               std::optional<TScriptLanguage> language) {
    TScriptRunResult r;
    const QFileInfo info(path);
    // A device or a pipe could be read without end.
    if (info.exists() && !info.isFile()) {
        r.Error = QStringLiteral("Cannot open \"%1\": not a regular file").arg(path);
        return r;
    }
    if (info.size() > kMaxScriptFileSize) {
        r.Error = QStringLiteral("Cannot open \"%1\": larger than 16 MB").arg(path);
        return r;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.Error = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return r;
    }
    // The file may have grown since it was looked at.
    const QByteArray bytes = file.read(kMaxScriptFileSize + 1);
    if (bytes.size() > kMaxScriptFileSize) {
        r.Error = QStringLiteral("Cannot open \"%1\": larger than 16 MB").arg(path);
        return r;
    }
    return RunScriptText(QString::fromUtf8(bytes), info.completeBaseName(), limits, language);
}

} // namespace kv
