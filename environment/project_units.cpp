/*
 * Works on the units of the application object's active scripter: AddProjectUnit puts a source in,
 * and the TKvaApp methods later find units by name or by routine. A form unit's design text comes
 * from GetUnitText, is rewritten by FormDfmEventsToSaveEvents and is kept with the script, while
 * ApplyFormDesign reads a design into a live form. Both finders go through UnitHasRoutine, so a
 * search can compile units on its way. Without an active scripter, adding a unit raises, but the
 * finders return null and RunUnit runs nothing.
 */
#include "environment/project_units.h"

#include "environment/application_object.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/form_text_reader.h"

#include <QRegularExpression>

namespace kv {

namespace {

// A null application object and a null active scripter end in the same exception, so the caller
// can use the result unchecked.
NXOScripter* CheckedActiveScripter() {
    TKvaApp* app = AppObject();
    NXOScripter* s = app ? app->FActiveScripter : nullptr;
    if (!s) throw Exception(QStringLiteral("No active scripter to add the unit to"));
    return s;
}

// The name of an "object Name: TClass" line: only the leading keyword goes,
// so a name that holds the word ("BtnObjectAdd") stays whole.
QString ObjectNameOf(const QString& trimmed) {
    QString head = trimmed.section(u':', 0, 0);
    // Six is the length of the keyword, which the caller has already matched. "object Button1:
    // TButton" gives "Button1", and a bare "object" gives an empty name.
    head.remove(0, 6); // "object"
    return head.trimmed();
}

} // namespace

bool UnitHasRoutine(TsxScript* unit, const QString& routine) {
    if (!unit || routine.isEmpty()) return false;
    if (!unit->Compiled()) unit->Compile();
    return unit->ScriptInfo()->RoutineByName(routine) != nullptr;
}

QStringList FormDfmEventsToSaveEvents(const QStringList& lines) {
    // The value must be a single word, so "OnClick = Button1Click" matches but a dotted value such
    // as "A.B" stays in the design.
    static const QRegularExpression eventLine(QStringLiteral("^On[A-Z]\\w*\\s*=\\s*\\w+$"));
    QStringList result;
    QStringList events;
    bool inside = false;
    QString objectName;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (inside && eventLine.match(t).hasMatch()) {
            const int eq = t.indexOf(u'=');
            // Within "object Button1: TButton", the line "OnClick = Button1Click" becomes
            // "Button1.OnClick=Button1Click". The continue keeps the original line out of the
            // result.
            events << objectName + u'.' + t.left(eq).trimmed() + u'=' + t.mid(eq + 1).trimmed();
            continue;
        }
        // The keyword must be the whole line or be followed by white space, so a property name
        // that merely begins with "object" does not start a new object.
        if (t.startsWith(QStringLiteral("object")) && (t.size() == 6 || t.at(6).isSpace())) {
            inside = true;
            objectName = ObjectNameOf(t);
            if (objectName == QStringLiteral("Form1")) objectName = QStringLiteral("Self");
        }
        if (t == QStringLiteral("end")) inside = false;
        result << line;
    }
    if (!events.isEmpty()) {
        QStringList block{QStringLiteral("  SaveEvents.Strings = (")};
        for (const QString& e : events) block << QStringLiteral("    '") + e + u'\'';
        block << QStringLiteral("  )");
        const int at = result.isEmpty() ? 0 : 1;
        for (int i = 0; i < block.size(); ++i) result.insert(at + i, block.at(i));
    }
    return result;
}

void AddProjectUnit(const QString& source, const QString& unitName, const QString& kind) {
    NXOScripter* scripter = CheckedActiveScripter();
    TsxScript* script = scripter->AddScript(DetectScriptLanguage(source));
    script->SetSourceText(source);
    script->SetUnitName(unitName);
    // Both the stored kind and the text itself must say form; any other unit is complete at this
    // point, without a design.
    if (kind != QStringLiteral("NXFORMCODE") || GetUnitKind(source) != QStringLiteral("F")) return;
    script->SetSourceText(source.trimmed());
    const QString design = AppObject()->GetUnitText(unitName + QStringLiteral(".dfm"));
    // "\r\n" stands first in the pattern so that a CR LF pair counts as one break and leaves no
    // empty line between.
    const QString converted =
        FormDfmEventsToSaveEvents(design.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
            .join(u"\r\n");
    script->SetDesignFormResource(converted);
    script->ScriptInfo()->FormResource = converted;
}

// ---------------------------------------------------------------- application object

QString TKvaApp::GetUnitText(const QString& AUnitName) {
    return ProjectParamText(QString::fromLatin1(kProjectUnitModule), AUnitName);
}

void TKvaApp::RunUnit(const QString& AUnitName) {
    // The name is recorded before the checks, so it changes even when no unit is found and nothing
    // runs.
    FLastUnitName = AUnitName;
    if (!FActiveScripter) return;
    if (TsxScript* unit = FActiveScripter->FindScriptByUnitName(AUnitName)) unit->VirtualMachine()->Execute();
}

void TKvaApp::ApplyFormDesign(TComponent* AForm, const QString& ADesignUnitName) {
    const QString text = GetUnitText(ADesignUnitName);
    if (text.trimmed().isEmpty() || !AForm) return;
    // The form is filled even without an active scripter; only the "myf" registration below needs
    // one.
    ReadFormText(AForm, text);
    // The unit that asked gets the form, not every unit of the scripter.
    if (FActiveScripter) FActiveScripter->CheckedCurrentScript()->AddObject(QStringLiteral("myf"), AForm);
}

// The loop does not stop at a match, so the last unit wins: a routine in units 0 and 2 gives unit
// 2.
TsxScript* TKvaApp::GetSubRoutineFromUnits(const QString& ASubRoutineName) {
    TsxScript* found = nullptr;
    if (!FActiveScripter) return nullptr;
    for (int i = 0; i < FActiveScripter->ScriptCount(); ++i)
        if (UnitHasRoutine(FActiveScripter->Scripts(i), ASubRoutineName)) found = FActiveScripter->Scripts(i);
    return found;
}

// Null has two meanings here, so the caller must test Ambiguous before it reads null as "not
// found". The search stops at the second match.
TsxScript* TKvaApp::FindScriptByRoutineStrict(const QString& ARoutine, bool& Ambiguous) {
    Ambiguous = false;
    TsxScript* found = nullptr;
    if (!FActiveScripter) return nullptr;
    for (int i = 0; i < FActiveScripter->ScriptCount(); ++i) {
        TsxScript* unit = FActiveScripter->Scripts(i);
        if (!UnitHasRoutine(unit, ARoutine)) continue;
        if (found) {
            Ambiguous = true;
            return nullptr;
        }
        found = unit;
    }
    return found;
}

} // namespace kv
