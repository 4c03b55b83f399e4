#pragma once
// What a test of opening a project reads back: the stage lines of the
// application log and the calls the stand-in received, and the stage lines
// of an opening that runs its main script to its end.

#include "tests/support/cloudsim.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kv::test {

// "Source: text" of the log's INFO and ERROR lines after the first `seen`
// ones; `seen` moves past them.
inline QStringList LogStageLines(const QString& logFile, int& seen) {
    QFile log(logFile);
    log.open(QIODevice::ReadOnly);
    static const QRegularExpression line(QStringLiteral(R"(\] \[(?:INFO|ERROR)\] \[([^\]]*)\] (.*)$)"));
    QStringList out;
    for (const QString& l : QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"))) {
        const auto m = line.match(l);
        if (m.hasMatch()) out << m.captured(1) + QStringLiteral(": ") + m.captured(2);
    }
    const QStringList fresh = out.mid(seen);
    seen = int(out.size());
    return fresh;
}

// The world's calls in order: procedures without their cloud prefix,
// files as "GET <path>" or "HEAD <path>", other operations by name.
inline QStringList WorldCallNames(const TCloudSimWorld& world) {
    QStringList names;
    for (const auto& c : world.Calls()) {
        const std::string op = c.value("op", "");
        const bool file = op == "GET" || op == "HEAD";
        names << QString::fromStdString(op == "btQuery" ? c.value("proc", "")
                                        : file          ? op + " " + c.value("path", "")
                                                        : op)
                     .replace(QStringLiteral("PrgProc_SG_Cloud_"), QString())
                     .trimmed();
    }
    return names;
}

// The load task writes "Project Load: End" on its own thread after it has
// queued the start step, so the start step's first lines may come before it;
// this puts it back after its "Begin" for comparing with the lines below.
inline QStringList InLoadTaskOrder(QStringList lines) {
    const QString begin = QStringLiteral("Project Load: Begin");
    const QString end = QStringLiteral("Project Load: End");
    const qsizetype at = lines.indexOf(end);
    const qsizetype after = lines.indexOf(begin) + 1;
    if (after > 0 && at > after) lines.move(at, after);
    return lines;
}

// The lines of the road fixture's two asset rows whose names are no file
// names: skipped, the other assets still come.
inline QStringList RoadAssetSkipLines() {
    return {QStringLiteral("Assets: Skipped, not a usable file name: ../../logo.png"),
            QStringLiteral("Assets: Skipped, not a usable file name: ..")};
}

// The log of an opening whose main script runs without an error; the
// asset step's own lines come after its "Begin".
inline QStringList OpeningStageLines(const QString& projectName, const QStringList& assetLines = {}) {
    QStringList lines{QStringLiteral("UI Prep: Begin"),
            QStringLiteral("Params: Begin"),
            QStringLiteral("Params: End"),
            QStringLiteral("ProjectMember: Begin"),
            QStringLiteral("ProjectMember: End"),
            QStringLiteral("Location: Begin"),
            QStringLiteral("Location: End"),
            QStringLiteral("Timer: Begin"),
            QStringLiteral("Timer: End"),
            QStringLiteral("Project Clicked: ") + projectName,
            QStringLiteral("UI Prep: End"),
            QStringLiteral("Assets: Begin"),
            QStringLiteral("Assets: End"),
            QStringLiteral("Project Load: Begin"),
            QStringLiteral("Project Load: End"),
            QStringLiteral("Project Load: Project Main Code Taken"),
            QStringLiteral("Project Load: Scripter Created"),
            QStringLiteral("Project Load: Prepared Scripter"),
            QStringLiteral("Project Load: SubScripts init"),
            QStringLiteral("Project Load: Scripter Execute")};
    for (qsizetype i = 0; i < assetLines.size(); ++i)
        lines.insert(lines.indexOf(QStringLiteral("Assets: Begin")) + 1 + i, assetLines[i]);
    return lines;
}

} // namespace kv::test
