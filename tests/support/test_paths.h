#pragma once
// Paths the build hands a test program in a file beside it
// ("<program>.paths", lines NAME=path, written by kv_test), so that no
// compile command holds the checkout's own path and a checkout in another
// folder compiles from this one's cache. An environment variable of the
// same name takes precedence.

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QtGlobal>

namespace kv::test {

// The path; empty when neither the environment nor the file names it.
inline QString BuildPath(const char* name) {
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> read;
        QFile file(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() + QStringLiteral(".paths"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return read;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0) read.insert(line.left(eq), line.mid(eq + 1));
        }
        return read;
    }();
    const QString set = qEnvironmentVariable(name);
    return set.isEmpty() ? paths.value(QString::fromLatin1(name)) : set;
}

// A path below the source tree.
inline QString SourcePath(const QString& relative) { return BuildPath("KV_SOURCE_DIR") + u'/' + relative; }

} // namespace kv::test
