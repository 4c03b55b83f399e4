#pragma once
// Tables of source edits: each row is a text before, an edit and the whole
// text after, with a word on why the row is there. The edit runs on a fresh
// unit of the scripter, made by the given script class and current.

#include "engine/scripter.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>

namespace kv::test {

struct TEditRow {
    const char* why;
    const char* before;
    const char* argument; // the name(s) the edit is given
    const char* after;
    int row = 0; // the row a declaration answers
};

// The unit's lines joined with CR LF.
inline QString UnitText(const TsxScript* unit) {
    return unit->SourceCode().join(QLatin1String("\r\n"));
}

// A unit of the text in a scripter of its own, edited through its refactor.
template <class TScripter> struct TRefactorFixture {
    TScripter Scripter;
    TsxScript* Unit;
    explicit TRefactorFixture(const QString& text) : Unit(Scripter.CurrentScript()) {
        Unit->SetSourceText(text);
    }
    TsxScriptRefactor& Refactor() { return *Unit->Refactor(); }
    QString Text() const { return UnitText(Unit); }
};

template <class TScripter>
void CheckEdits(TScriptFactory scriptClass, std::span<const TEditRow> rows,
                const std::function<void(TsxScript&, const TEditRow&)>& edit) {
    for (const TEditRow& r : rows) {
        TScripter s;
        TsxScript* unit = scriptClass ? s.AddScriptOf(scriptClass) : s.CurrentScript();
        s.SetCurrentScript(unit);
        unit->SetSourceText(QString::fromLatin1(r.before));
        edit(*unit, r);
        EXPECT_EQ(UnitText(unit), QString::fromLatin1(r.after)) << r.why;
    }
}

// Declares the row's routine through the scripter and checks the row it
// answers.
inline void DeclareEventHandlerOf(TsxScript& unit, const TEditRow& r) {
    EXPECT_EQ(unit.Scripter()->DeclareEventHandler(QString::fromLatin1(r.argument)), r.row) << r.why;
}
inline void AddUsedUnitOf(TsxScript& unit, const TEditRow& r) {
    EXPECT_NO_THROW(unit.Refactor()->AddUsedUnit(QString::fromLatin1(r.argument))) << r.why;
}

} // namespace kv::test
