#include "engine/compile_stacks.h"

#include "platform/rtl/strings.h"

#include <QVarLengthArray>

namespace kv {

QString StackTypeName(TStackType stack) {
    switch (stack) {
    case stPendingOperators: return QStringLiteral("stPendingOperators");
    case stIdentifierList: return QStringLiteral("stIdentifierList");
    case stContext: return QStringLiteral("stContext");
    case stTempVariables: return QStringLiteral("stTempVariables");
    }
    return QString();
}

void TCompileStack::Push(const TScriptValue& value) {
    auto e = std::make_unique<TStackElement>();
    e->Previous = FItems.empty() ? nullptr : FItems.back().get();
    e->Element = value;
    e->Index = value.IsNull() ? -1 : (e->Previous ? e->Previous->Index + 1 : 0);
    FItems.push_back(std::move(e));
}

TScriptValue TCompileStack::Pop() {
    if (FItems.empty()) return TScriptValue::Null();
    TScriptValue v = std::move(FItems.back()->Element);
    FItems.pop_back();
    return v;
}

static QString LabelKey(const QString& name) {
    // Label names are ASCII words and numbers: folding ASCII is enough.
    QString key = name;
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return key;
}

TLabelSpec* TLabelList::Find(const QString& name) const {
    // Looked up under a key folded on the stack: most lookups find a label
    // defined or used before, and need no text of their own.
    QVarLengthArray<QChar, 32> key(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) key[i] = QChar(AsciiUpper(name[i].unicode()));
    return FByName.value(QString::fromRawData(key.constData(), key.size()), nullptr);
}

TLabelSpec* TLabelList::Add(const QString& name) {
    FLabels.push_back(std::make_unique<TLabelSpec>());
    TLabelSpec* label = FLabels.back().get();
    label->Name = name;
    const QString key = LabelKey(name);
    if (!FByName.contains(key)) FByName.insert(key, label);
    return label;
}

void TLabelList::Clear() {
    FByName.clear();
    FLabels.clear();
}

} // namespace kv
