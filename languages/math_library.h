#pragma once
// The "Math" library: trigonometry, logarithms and powers, rounding to
// decimal places, comparisons with a tolerance, integer helpers, random
// numbers, financial functions and the control of the floating-point unit
// (rounding mode, precision, exception masks and flags), with the
// constants these take. A scripter gets it through a uses clause or when
// the host adds it.

#include "engine/script_library.h"

namespace kv {

class TsxMathLibrary : public TsxScripterLibrary {
    KV_OBJECT(TsxMathLibrary, TsxScripterLibrary)
public:
    explicit TsxMathLibrary(TsxCustomScripter* AScripter = nullptr) : TsxScripterLibrary(AScripter) {}

    static QString ClassLibraryName() { return QStringLiteral("Math"); }
    QString LibraryName() const override { return ClassLibraryName(); }
    void Init() override;
};

} // namespace kv
