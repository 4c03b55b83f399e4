#pragma once
// The symbol-table block of the compiled-code stream: the published
// properties of a unit's symbol table (routines with their variables,
// globals, main routine, class name, form resource, behaviour, unit name),
// in their order, each with its name and a value tag, collections item by
// item. Reading checks every name, tag, length and count and raises
// EReadError for anything else.

#include <QByteArray>

namespace kv {

class TsxScriptInfo;

QByteArray WriteScriptInfo(const TsxScriptInfo& info);
// Fills a cleared symbol table.
void ReadScriptInfo(TsxScriptInfo& info, const QByteArray& block);

} // namespace kv
