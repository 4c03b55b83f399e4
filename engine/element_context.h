#pragma once
// What a front end knows about an identifier it cannot resolve; handed to
// the scripter's OnUnknownElement, whose handler may fill it in.

#include <QString>

namespace kv {

class TsxClass;

enum TDataOperation : std::uint8_t { doRead, doWrite, doExec, doAddr };

struct TElementContext {
    bool HasArgList = false;
    bool HasUpnode = false;
    bool HasSubNode = false;
    bool IsNewClause = false;
    TDataOperation Operation = doRead;
    int ArgCount = 0;
    int IdxCount = 0;
    bool RepeatChecking = false;
    QString ElementName;
    TsxClass* CurrentClass = nullptr;
};

struct TTypeInfo;
const TTypeInfo* KvTypeInfo(const TDataOperation*);
const TTypeInfo* KvTypeInfo(const TElementContext*);

} // namespace kv
