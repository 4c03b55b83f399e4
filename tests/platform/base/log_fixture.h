#pragma once
// A test with its own log file in a temporary folder and pinned format
// settings; the log is closed and the clock and settings restored after it.

#include "platform/rtl/format_settings.h"
#include "platform/base/app_log.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kv::test {

class TLogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FSavedSettings = FormatSettings();
        FormatSettings() = TFormatSettings::Invariant();
    }
    void TearDown() override {
        try {
            CloseLogFile();
        } catch (...) {
        }
        SetLogClock(nullptr);
        FormatSettings() = FSavedSettings;
    }

    const QTemporaryDir& Dir() const { return FDir; }
    QString Path() const { return FDir.filePath(QStringLiteral("app.log")); }
    // As at start-up: open, then empty.
    void OpenAndClear() {
        OpenLogFile(Path());
        ClearLogFile();
    }
    QByteArray ReadLog() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir FDir;
    TFormatSettings FSavedSettings;
};

} // namespace kv::test
