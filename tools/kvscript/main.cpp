// kvscript [--language base|nxobject|basic] [--timeout S] [--max-instructions N]
//          [--max-memory SIZE] FILE:
// compiles and runs a script unit (of the language told by its text unless
// one is named), prints the main routine's result on standard output, errors
// on standard error (exit code 1). Messages the script shows go to standard
// output, its questions read standard input. SIZE is a number of bytes with
// an optional K, M or G.

#include "console_forms.h"
#include "script_runner.h"

#include <QByteArray>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Writes the text whole, NUL characters included, and a line end.
void WriteLine(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
}

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "kvscript: %s\n", problem);
    std::fprintf(stderr,
                 "usage: kvscript [--language base|nxobject|basic] [--timeout S] [--max-instructions N] "
                 "[--max-memory SIZE] FILE\n");
    return 2;
}

// "512M", "2G", "1048576": bytes, 0 when the text is no size.
rlim_t ParseSize(const QString& text) {
    QString digits = text.trimmed().toUpper();
    rlim_t unit = 1;
    if (digits.endsWith(u'K'))
        unit = rlim_t(1) << 10;
    else if (digits.endsWith(u'M'))
        unit = rlim_t(1) << 20;
    else if (digits.endsWith(u'G'))
        unit = rlim_t(1) << 30;
    if (unit != 1) digits.chop(1);
    bool ok = false;
    const qulonglong n = digits.toULongLong(&ok);
    if (!ok || n == 0 || n > (~rlim_t(0)) / unit) return 0;
    return rlim_t(n) * unit;
}

} // namespace

int main(int argc, char** argv) {
    kv::TScriptRunLimits limits;
    rlim_t maxMemory = 0;
    std::optional<kv::TScriptLanguage> language;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--language") == 0 && hasValue) {
            const QString name = QString::fromLocal8Bit(argv[++i]).toLower();
            if (name == QLatin1String("base"))
                language = kv::slPascal;
            else if (name == QLatin1String("nxobject"))
                language = kv::slNXObject;
            else if (name == QLatin1String("basic"))
                language = kv::slBasic;
            else
                return Usage("--language needs base, nxobject or basic");
        } else if (std::strcmp(arg, "--timeout") == 0 && hasValue) {
            bool ok = false;
            limits.TimeoutSeconds = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            if (!ok || !(limits.TimeoutSeconds > 0))
                return Usage("--timeout needs a number of seconds above 0");
        } else if (std::strcmp(arg, "--max-instructions") == 0 && hasValue) {
            bool ok = false;
            limits.MaxInstructions = QString::fromLocal8Bit(argv[++i]).toLongLong(&ok);
            if (!ok || limits.MaxInstructions <= 0) return Usage("--max-instructions needs a count above 0");
        } else if (std::strcmp(arg, "--max-memory") == 0 && hasValue) {
            maxMemory = ParseSize(QString::fromLocal8Bit(argv[++i]));
            if (maxMemory == 0) return Usage("--max-memory needs a size such as 512M");
        } else if (arg[0] == '-' && arg[1] == '-') {
            return Usage("unknown option or option without its value");
        } else if (path.isEmpty()) {
            path = QString::fromLocal8Bit(arg);
        } else {
            return Usage("one file only");
        }
    }
    if (path.isEmpty()) return Usage(nullptr);
    if (maxMemory) {
        // Allocations past the bound fail; the script sees "Out of memory".
        const rlimit limit{maxMemory, maxMemory};
        if (setrlimit(RLIMIT_DATA, &limit) != 0) {
            std::perror("kvscript: --max-memory");
            return 1;
        }
    }
    kv::InstallConsoleForms();
    const kv::TScriptRunResult r = kv::RunScriptFile(path, limits, language);
    if (!r.Ok) {
        WriteLine(stderr, r.Error);
        return 1;
    }
    if (!r.Output.isEmpty()) WriteLine(stdout, r.Output);
    return 0;
}
