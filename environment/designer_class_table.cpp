/*
 * Answers whether a control on a designed form may hold children, by comparing class names along
 * the object's ancestry. DesignerCanParent tries the form classes first and then the rows of one
 * shared table, which has to be filled before it is asked about anything but forms.
 */
#include "environment/designer_class_table.h"

namespace kv {

namespace {

// Starts with the class itself and ignores case; a null class matches nothing.
bool DescendsFrom(TClass cls, const QString& name) {
    for (; cls; cls = cls->ClassParent())
        if (cls->ClassName().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

std::vector<rComp>& DesignerComponentClasses() {
    static std::vector<rComp> table;
    return table;
}

void FillDesignerComponentClasses() {
    // Assigning replaces the old rows, so filling twice leaves no duplicates, but references to
    // earlier rows do not survive it.
    DesignerComponentClasses() = {
        {QStringLiteral("TKvRecTangle"), true},  {QStringLiteral("TKvCircle"), false},
        {QStringLiteral("TKvButton"), false},    {QStringLiteral("TKvProMemo"), false},
        {QStringLiteral("TKvLabel"), false},     {QStringLiteral("TKvEdit"), false},
        {QStringLiteral("TKvPanel"), true},      {QStringLiteral("TKvLayout"), true},
        {QStringLiteral("TKvComboBox"), false},  {QStringLiteral("TKvRadioButton"), false},
        {QStringLiteral("TKvRadioGroup"), true}, {QStringLiteral("TKvCheckBox"), false},
        {QStringLiteral("TKvImage"), false},
    };
}

bool DesignerCanParent(const TObject* object) {
    if (!object) return false;
    const TClass cls = object->ClassType();
    // Forms, whichever of the platform's form classes they come from.
    for (const char* form : {"TCommonCustomForm", "TCustomForm", "TForm"})
        if (DescendsFrom(cls, QString::fromLatin1(form))) return true;
    // The first match decides even when it says false, so a row for a derived class must stand
    // before its ancestor's.
    for (const rComp& row : DesignerComponentClasses())
        if (DescendsFrom(cls, row.Class_)) return row.CanParent;
    return false;
}

} // namespace kv
