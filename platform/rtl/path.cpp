/*
 * Splits and joins path texts purely as strings, without touching the file system. The public
 * functions cut at positions found by two private helpers, one for the start of the name and one
 * for its extension's dot. Functions that cut or join refuse NUL first, directly or through the
 * function they call; the rooted test does not. The block at the end publishes them to scripts.
 */
#include "platform/rtl/path.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

namespace {

void CheckPathChars(const QString& path) {
    if (path.contains(QChar(u'\0'))) throw EArgumentException(QStringLiteral("Invalid characters in path"));
}

// Where the name starts: after the last separator.
qsizetype NameStart(const QString& path) {
    // With no separator lastIndexOf gives -1, so the name starts at 0; "a/b.txt" gives 2.
    return path.lastIndexOf(u'/') + 1;
}

// The dot of the extension, -1 when the name has none.
qsizetype ExtensionDot(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot before the name belongs to a folder: in "a.b/c" the dot is at 1 and the name starts at
    // 4, hence -1.
    return dot >= NameStart(path) ? dot : -1;
}

} // namespace

QString TPath::Combine(const QString& Path1, const QString& Path2) {
    CheckPathChars(Path1);
    CheckPathChars(Path2);
    if (Path1.isEmpty() || IsPathRooted(Path2)) return Path2;
    if (Path2.isEmpty()) return Path1;
    // Only a missing separator is added; those already there stay, so "a//" and "b" give "a//b".
    return Path1.endsWith(u'/') ? Path1 + Path2 : Path1 + u'/' + Path2;
}

QString TPath::GetFileName(const QString& FileName) {
    CheckPathChars(FileName);
    return FileName.mid(NameStart(FileName));
}

QString TPath::GetFileNameWithoutExtension(const QString& FileName) {
    const QString name = GetFileName(FileName);
    // The folder is already cut off, so any dot found is the name's own; ".profile" gives an empty
    // text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString TPath::GetExtension(const QString& FileName) {
    CheckPathChars(FileName);
    const qsizetype dot = ExtensionDot(FileName);
    if (dot < 0 || dot == FileName.size() - 1) return QString();
    return FileName.mid(dot);
}

bool TPath::HasExtension(const QString& FileName) {
    return !GetExtension(FileName).isEmpty();
}

QString TPath::ChangeExtension(const QString& FileName, const QString& Extension) {
    CheckPathChars(FileName);
    CheckPathChars(Extension);
    const qsizetype dot = ExtensionDot(FileName);
    // A final dot is cut too, though GetExtension reports none there: "a." with "txt" becomes
    // "a.txt".
    const QString stem = dot < 0 ? FileName : FileName.left(dot);
    if (Extension.isEmpty()) return stem;
    return Extension.startsWith(u'.') ? stem + Extension : stem + u'.' + Extension;
}

QString TPath::GetDirectoryName(const QString& FileName) {
    CheckPathChars(FileName);
    const qsizetype slash = FileName.lastIndexOf(u'/');
    if (slash < 0) return QString();
    // Cutting at position 0 would leave an empty text for "/a", hence the separate case.
    return slash == 0 ? QStringLiteral("/") : FileName.left(slash);
}

bool TPath::IsPathRooted(const QString& Path) {
    return Path.startsWith(u'/');
}

KV_REFLECT_RECORD(TPath) {
    r.ClassMethod("Combine", &TPath::Combine, {"Path1", "Path2"});
    r.ClassMethod("GetFileName", &TPath::GetFileName, {"FileName"});
    r.ClassMethod("GetFileNameWithoutExtension", &TPath::GetFileNameWithoutExtension, {"FileName"});
    r.ClassMethod("GetExtension", &TPath::GetExtension, {"FileName"});
    r.ClassMethod("HasExtension", &TPath::HasExtension, {"FileName"});
    r.ClassMethod("ChangeExtension", &TPath::ChangeExtension, {"FileName", "Extension"});
    r.ClassMethod("GetDirectoryName", &TPath::GetDirectoryName, {"FileName"});
    r.ClassMethod("IsPathRooted", &TPath::IsPathRooted, {"Path"});
    r.ClassMethod("DirectorySeparatorChar", &TPath::DirectorySeparatorChar);
}

} // namespace kv
