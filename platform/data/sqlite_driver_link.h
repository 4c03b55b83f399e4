#pragma once
// TFDPhysSQLiteDriverLink: the component that links a program to its SQLite
// engine. Here there is one engine, SQLCipher built into the program, so
// the link only records the linkage its owner asked for.

#include "platform/rtl/component.h"

namespace kv {

enum TSQLiteEngineLinkage { slDefault, slStatic, slDynamic, slFDEStatic };

class TFDPhysSQLiteDriverLink : public TComponent {
    KV_OBJECT(TFDPhysSQLiteDriverLink, TComponent)
public:
    explicit TFDPhysSQLiteDriverLink(TComponent* AOwner) : TComponent(AOwner) {}

    TSQLiteEngineLinkage EngineLinkage() const { return FEngineLinkage; }
    void SetEngineLinkage(TSQLiteEngineLinkage AValue) { FEngineLinkage = AValue; }

private:
    TSQLiteEngineLinkage FEngineLinkage = slDefault;
};

} // namespace kv
