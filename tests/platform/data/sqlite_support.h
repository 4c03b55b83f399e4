/*
 * Fills a connection's parameters from a list of name and value pairs, either leaving it closed or
 * opening it at once, and reads the first bytes of a file without going through the engine.
 */
#pragma once
// Opens SQLite connections for the data-access tests.

#include "platform/data/sqlite_connection.h"
#include "platform/rtl/string_list.h"

#include <QFile>
#include <memory>
#include <utility>
#include <vector>

namespace kv::test {

using TSettings = std::vector<std::pair<QString, QString>>;

// A connection with DriverID=SQLite and the given settings, not yet open.
inline std::unique_ptr<TFDConnection> NewConnection(const QString& database, const TSettings& settings = {}) {
    auto conn = std::make_unique<TFDConnection>(nullptr);
    conn->Params()->Add(QStringLiteral("DriverID=SQLite"));
    conn->Params()->SetValues(QStringLiteral("Database"), database);
    for (const auto& [name, value] : settings) conn->Params()->SetValues(name, value);
    return conn;
}

inline std::unique_ptr<TFDConnection> OpenConnection(const QString& database,
                                                     const TSettings& settings = {}) {
    auto conn = NewConnection(database, settings);
    // When Open raises, the connection is destroyed and the exception reaches the test.
    conn->Open();
    return conn;
}

inline QByteArray FileHead(const QString& path, int size) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, and a short one gives fewer bytes than
    // asked for.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(size);
}

} // namespace kv::test
