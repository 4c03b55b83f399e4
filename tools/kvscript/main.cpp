// kvscript FILE: compiles and runs a script unit, prints the main routine's
// result on standard output, errors on standard error (exit code 1).

#include "script_runner.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvscript FILE\n");
        return 2;
    }
    const kv::TScriptRunResult r = kv::RunScriptFile(QString::fromLocal8Bit(argv[1]));
    if (!r.Ok) {
        std::fprintf(stderr, "%s\n", r.Error.toUtf8().constData());
        return 1;
    }
    if (!r.Output.isEmpty()) std::printf("%s\n", r.Output.toUtf8().constData());
    return 0;
}
