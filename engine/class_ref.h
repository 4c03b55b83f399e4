#pragma once
// A reference from a class that was loaded implicitly to the member through
// which it was reached, as the compiled-code stream records it.

#include <QString>

namespace kv {

class TsxScript;

class TsxClassRef {
public:
    TsxClassRef() = default;
    TsxClassRef(int classIndex, int elementIndex, bool elementIsMethod, const QString& elementName,
                const QString& className, const QString& elementClassName, int elementClassIndex)
        : FClassIndex(classIndex), FElementIndex(elementIndex), FElementIsMethod(elementIsMethod),
          FElementName(elementName), FClassName(className), FElementClassName(elementClassName),
          FElementClassIndex(elementClassIndex) {}

    int ClassIndex() const { return FClassIndex; }
    int ElementIndex() const { return FElementIndex; }
    bool ElementIsMethod() const { return FElementIsMethod; }
    int ElementClassIndex() const { return FElementClassIndex; }
    const QString& ElementName() const { return FElementName; }
    const QString& ClassName() const { return FClassName; }
    const QString& ElementClassName() const { return FElementClassName; }

    // For a reference read from compiled code: binds the element's class and
    // the element in the unit's scripter (by index, else by the nearest
    // entry of that name) and makes sure the class the element gives is
    // registered, implicitly as when the code was compiled. Raises the
    // internal error "Error loading implicit class reference." with the cause.
    void CheckLoaded(TsxScript& unit) const;

    int FClassIndex = -1;
    int FElementIndex = -1;
    bool FElementIsMethod = false;
    QString FElementName;
    QString FClassName;
    QString FElementClassName;
    int FElementClassIndex = -1;
};

} // namespace kv
