#pragma once
// TPath: the platform's path routines, as a record of class functions that
// scripts call by the record's name. Paths use "/", the only separator on
// this system; the NUL character is the one character a path cannot hold.

#include "platform/rtl/reflection.h"

#include <QString>

namespace kv {

struct TPath {
    // The two parts with one separator between them; a rooted second part
    // is answered alone. A NUL in either raises EArgumentException.
    static QString Combine(const QString& Path1, const QString& Path2);
    static QString GetFileName(const QString& FileName);
    static QString GetFileNameWithoutExtension(const QString& FileName);
    // The extension with its dot, "" when the name has none or ends in a dot.
    static QString GetExtension(const QString& FileName);
    static bool HasExtension(const QString& FileName);
    // The extension replaced (the dot is added when Extension has none); an
    // empty Extension removes it.
    static QString ChangeExtension(const QString& FileName, const QString& Extension);
    // The folder part without its last separator; "/" for a name in the root.
    static QString GetDirectoryName(const QString& FileName);
    static bool IsPathRooted(const QString& Path);
    static QString DirectorySeparatorChar() { return QStringLiteral("/"); }
};

const TTypeInfo* KvTypeInfo(const TPath*);

} // namespace kv
