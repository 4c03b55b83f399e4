/*
 * Copies values between a record and the inputs named after its fields, and changes those inputs'
 * visibility, enabled state and content in bulk. The transfers go through ForEachBoundField, which
 * pairs a field with the component of the same name; the component's type then picks the handling.
 * QueryToForm fills the inputs, FormToQuery writes them back, and for a stored record
 * InputShowsField tells which inputs were left untouched. FormToQueryRefusal belongs before a
 * post, because FormToQuery skips without a word what it cannot write. An edit for a _GUID field
 * carries the GUID in TagString, apart from the text on view.
 */
#include "shell/forms/template_binding.h"

#include "platform/base/localization.h"
#include "platform/base/number_helpers.h"
#include "platform/base/typed_numbers.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/packs/skin_inputs.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/strings.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <QSet>
#include <cmath>
#include <QStringList>

namespace kv {

namespace {

// The digits must stand in the filter as one run: "0123456789.," makes an edit numeric, "12345"
// does not.
bool IsNumericEdit(const TCustomEdit* edit) {
    return edit->FilterChar().contains(QLatin1String("0123456789"));
}

// An edit whose text goes into its field as a number: a numeric edit, or
// a wrapper edit marked as a float input.
bool ReadsNumbers(const TSkinFMXEdit* edit) {
    const auto* wrapped = dynamic_cast<const TKvSkinFMXEdit*>(edit);
    // A float input without the digit filter is read as a number but shown as the plain field
    // text, because QueryToForm and InputShowsField choose ShownNumber by IsNumericEdit alone.
    return IsNumericEdit(edit) || (wrapped && wrapped->RzTypeOfField() == taFloat);
}

// The number a field holds: a number field's value, or a text read as a
// typed number or as a program writes one ("12.5").
bool FieldNumber(const TField* field, double& value) {
    // Stopping at null keeps ShownNumber from presenting a missing value as 0.
    if (field->IsNull()) return false;
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftLargeint:
    case ftFMTBcd:
    case ftExtended: value = field->AsFloat(); return true;
    default: break;
    }
    // The typed reader goes first; the invariant format is tried only on a text that reader does
    // not take as a number.
    const TTypedNumber typed = ReadTypedNumber(field->AsString());
    if (typed.IsNumber()) {
        value = typed.Value;
        return true;
    }
    return TryStrToFloat(field->AsString().trimmed(), value, TFormatSettings::Invariant());
}

// What a numeric edit shows of its field: the number grouped, with two
// decimals or all it has; nothing for no value; a text that holds no
// number as it stands.
QString ShownNumber(const TField* field) {
    double value = 0;
    if (FieldNumber(field, value)) return TypedNumberText(value, 2, true);
    return field->AsString();
}

// The text a memo holds for a text once it has taken it as its lines.
QString AsMemoLines(const QString& text) {
    TStringList lines;
    lines.SetText(text);
    return lines.Text();
}

// The date controls hold a day only: a stored time of day never shows.
bool SameDate(TDateTime shown, const TField* field) {
    try {
        // The whole part of a date value is its day, so 45000.75 and 45000.25 both become 45000
        // and count as equal. A stored text that cannot be read counts as different, and
        // FormToQuery then writes the control's date.
        return std::trunc(shown) == std::trunc(SqlTextToDateTime(field->AsString()));
    } catch (const Exception&) {
        return false;
    }
}

// Whether the input still shows what QueryToForm puts into it for the
// field: then it has not been changed, and a stored record keeps its value
// as it is (a number's digits, a time of day, a text's line breaks).
bool InputShowsField(TComponent* c, const TField* field) {
    const QString text = field->AsString();
    if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c)) {
        // The GUID is compared through TagString because the edit's text may be the record's name.
        if (field->FieldName().contains(QLatin1String("_GUID"))) return edit->TagString() == text;
        return edit->Text() == (IsNumericEdit(edit) ? ShownNumber(field) : text);
    }
    if (auto* memo = dynamic_cast<TSkinFMXMemo*>(c)) return memo->Text() == AsMemoLines(text);
    if (auto* picker = dynamic_cast<TUxDateTimePicker*>(c)) return SameDate(picker->SelectedDateTime(), field);
    if (auto* date = dynamic_cast<TSkinFMXDateEdit*>(c)) return SameDate(date->DateTime(), field);
    if (auto* combo = dynamic_cast<TUxComboBox*>(c)) {
        try {
            // An empty field corresponds to no selection (-1), as in QueryToForm. A text that is
            // no integer raises in AsInteger and counts as changed.
            return combo->ItemIndex() == (text.isEmpty() ? -1 : field->AsInteger());
        } catch (const Exception&) {
            return false;
        }
    }
    // Other component types report a change, which has no effect in FormToQuery: it has no branch
    // that would write them.
    return false;
}

// Matches the exact class name, so unlike dynamic_cast it leaves out derived classes.
bool ClassIs(const TObject* object, const char* name) {
    return object->ClassName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Gives null unless the direct parent is a layout of one of these two classes; the callers'
// lambdas accept null, so they pass the result on unchecked.
TControl* LayoutParent(TControl* control) {
    TFmxObject* parent = control->Parent();
    if (!parent || !(ClassIs(parent, "TLayout") || ClassIs(parent, "TKvLayout"))) return nullptr;
    return dynamic_cast<TControl*>(parent);
}

// Whether an input's name occurs in a list of names written with any
// separator, letter case aside: "Product_Price1" names Product_Price too.
bool NamedIn(const QString& names, const QString& name) {
    // The empty name is ruled out first because contains() finds an empty string in every text,
    // which would make a nameless component part of every list.
    return !name.isEmpty() && names.contains(name, Qt::CaseInsensitive);
}

// Fields without a component are passed over, and a component without a field is never visited.
// That is why FormToQueryRefusal needs a second loop over the components. The visitor cannot end
// the walk early.
template <class F> void ForEachBoundField(TComponent* form, TDataSet* query, F visit) {
    for (int i = 0; i < query->FieldCount(); ++i) {
        TField* field = query->Fields()->Fields(i);
        if (TComponent* c = form->FindComponent(field->FieldName())) visit(field, c);
    }
}

} // namespace

// Compares the whole name after trimming and upper-casing: " rec_date " is kept by the server,
// while "Customer_ID" is not, although it ends in ID.
bool IsServerKeptField(const QString& FieldName) {
    static const QSet<QString> kept = {QStringLiteral("REC_DATE"),      QStringLiteral("REC_UPDATE"),
                                       QStringLiteral("REC_UPUSERNAME"), QStringLiteral("REC_UPUSERID"),
                                       QStringLiteral("REC_CHANGED"),    QStringLiteral("ID")};
    return kept.contains(FieldName.trimmed().toUpper());
}

// Only fills the fields of the current record; changing the dataset's state and posting are left
// to the caller. The state is read once at the start, and only dsEdit turns on the skipping of
// unchanged inputs.
void FormToQuery(TComponent* Form, TDataSet* Query, const QString& ADecimalMarks) {
    // A new record takes every input; a stored one what the user changed.
    const bool stored = Query->State() == dsEdit;
    ForEachBoundField(Form, Query, [&ADecimalMarks, stored](TField* field, TComponent* c) {
        const QString name = field->FieldName();
        if (IsServerKeptField(name) || (stored && InputShowsField(c, field))) return;
        if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c)) {
            // This test comes before the number test, so a GUID is taken from TagString even if
            // the edit would also count as numeric.
            if (name.contains(QLatin1String("_GUID"))) {
                field->SetAsString(edit->TagString());
                return;
            }
            if (!ReadsNumbers(edit)) {
                field->SetAsString(edit->Text());
                return;
            }
            // A number as typed, 0 for a blank input. A text that is no
            // number never reaches the record (FormToQueryRefusal tells the
            // user before a post).
            const TTypedNumber number = ReadTypedNumber(edit->Text(), ADecimalMarks);
            if (number.Kind != TTypedNumber::NotANumber) field->SetAsFloat(number.Value);
        } else if (auto* memo = dynamic_cast<TSkinFMXMemo*>(c)) {
            field->SetAsString(memo->TypedText());
        } else if (auto* picker = dynamic_cast<TUxDateTimePicker*>(c)) {
            field->SetAsDateTime(picker->SelectedDateTime());
        } else if (auto* date = dynamic_cast<TSkinFMXDateEdit*>(c)) {
            field->SetAsDateTime(date->DateTime());
        } else if (auto* combo = dynamic_cast<TUxComboBox*>(c)) {
            // The position in the list is stored, not the item's text, so reordering a combo's
            // items changes what stored records mean.
            field->SetAsInteger(combo->ItemIndex());
        }
    });
}

// Returns the first problem found, and changes neither the form nor the record. The first pass
// follows the rules by which FormToQuery reads numbers, so a change to those rules has to be made
// in both places.
QString FormToQueryRefusal(TComponent* Form, TDataSet* Query, TDataSet* Defaults,
                           const QString& ADecimalMarks) {
    QString refusal;
    // A number that would be written but is none.
    ForEachBoundField(Form, Query, [&](TField* field, TComponent* c) {
        auto* edit = dynamic_cast<TSkinFMXEdit*>(c);
        // Once a refusal is set, the remaining fields fall through here, so the first message is
        // the one kept.
        if (!refusal.isEmpty() || !edit || field->FieldName().contains(QLatin1String("_GUID"))) return;
        if (!ReadsNumbers(edit)) return;
        if (IsServerKeptField(field->FieldName()) || InputShowsField(c, field)) return;
        if (ReadTypedNumber(edit->Text(), ADecimalMarks).Kind == TTypedNumber::NotANumber)
            refusal = NotANumberMessage(edit->Text(), InputCaption(Form, edit), ADecimalMarks);
    });
    if (!refusal.isEmpty()) return refusal;
    // A shown input holding what the user gave (not the form's default)
    // for a field the record does not have.
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* c = Form->Components(i);
        auto* control = dynamic_cast<TControl*>(c);
        // ParentedVisible also takes the parents into account, so an input inside a hidden layout
        // cannot cause a refusal.
        if (!control || !control->ParentedVisible() || Query->FindField(c->Name())) continue;
        QString value;
        if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c))
            value = c->Name().contains(QLatin1String("_GUID")) ? edit->TagString() : edit->Text();
        else if (auto* memo = dynamic_cast<TSkinFMXMemo*>(c))
            value = memo->TypedText();
        else
            continue;
        if (value.trimmed().isEmpty()) continue;
        // An input still showing its default is not the user's entry, so it may lack a field.
        // Without Defaults, any text that is not blank counts as the user's.
        if (TField* given = Defaults ? Defaults->FindField(c->Name()) : nullptr;
            given && InputShowsField(c, given))
            continue;
        return LocalizeText(QStringLiteral("%1 cannot be saved: the record has no field for it.|"
                                           "%1 kaydedilemez: kayıtta bu alan yok."))
            .arg(InputCaption(Form, control));
    }
    return QString();
}

// A source whose text is blank after trimming passes the search on to the next one, so the
// component name is returned only when the others give nothing.
QString InputCaption(TComponent* Form, TControl* Input) {
    // The label that names the input (a record detail's TKvLabel), the
    // "Lbl_" caption beside it (the thread form's), its prompt, its name.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TKvLabel*>(Form->Components(i));
            label && label->RzFocusControl() == Input)
            if (!label->Text().trimmed().isEmpty()) return label->Text().trimmed();
    if (auto* caption = dynamic_cast<TLabel*>(Form->FindComponent(QStringLiteral("Lbl_") + Input->Name())))
        if (!caption->Text().trimmed().isEmpty()) return caption->Text().trimmed();
    if (auto* edit = dynamic_cast<TCustomEdit*>(Input); edit && !edit->TextPrompt().trimmed().isEmpty())
        return edit->TextPrompt().trimmed();
    return Input->Name();
}

// What is put into an input here must match what InputShowsField expects. If the two drift apart,
// FormToQuery takes untouched inputs for changed ones and rewrites stored values. Server-kept
// fields are shown like the others; only writing them back is barred.
void QueryToForm(TComponent* Form, TDataSet* Query) {
    ForEachBoundField(Form, Query, [Query](TField* field, TComponent* c) {
        const QString name = field->FieldName();
        const QString text = field->AsString();
        if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c)) {
            if (!name.contains(QLatin1String("_GUID"))) {
                edit->SetText(IsNumericEdit(edit) ? ShownNumber(field) : text);
                return;
            }
            // The GUID stays hidden; the record's name shows.
            edit->SetTagString(text);
            // The GUID is the fallback text: it stays for Detail_GUID and when the record has no
            // matching name field. For Customer_GUID the field looked up is Customer_Name.
            edit->SetText(text);
            if (name == QLatin1String("Detail_GUID")) return;
            QString nameField = name;
            nameField.replace(QLatin1String("_GUID"), QLatin1String("_Name"));
            if (TField* shown = Query->FindField(nameField)) edit->SetText(shown->AsString());
        } else if (auto* memo = dynamic_cast<TSkinFMXMemo*>(c)) {
            memo->SetText(text);
        } else if (auto* picker = dynamic_cast<TUxDateTimePicker*>(c)) {
            picker->SetSelectedDateTime(SqlTextToDateTime(text));
        } else if (auto* date = dynamic_cast<TSkinFMXDateEdit*>(c)) {
            date->SetDateTime(SqlTextToDateTime(text));
        } else if (auto* combo = dynamic_cast<TUxComboBox*>(c)) {
            combo->SetItemIndex(text.isEmpty() ? -1 : field->AsInteger());
        }
    });
}

// Here the record's texts describe the inputs: they become captions and prompts, not contents. An
// empty text leaves the form's own caption and prompt. A label is reached only if a component
// named after the field itself exists as well.
void QueryToThreadForm(TComponent* Form, TDataSet* Query) {
    ForEachBoundField(Form, Query, [Form](TField* field, TComponent* c) {
        const QString text = field->AsString();
        if (text.isEmpty()) return;
        TComponent* label = Form->FindComponent(QStringLiteral("Lbl_") + field->FieldName());
        // The caption is tested first because ClassIs would dereference a null label when the form
        // has none.
        if (auto* caption = dynamic_cast<TKvOrLabel*>(label); caption && ClassIs(label, "TKvOrLabel"))
            caption->SetText(text);
        if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c)) edit->SetTextPrompt(text);
    });
}

// Works in two passes: the first leaves each text in the input's TagString, the second copies it
// to the label that points at that input. Since _GUID edits keep their GUID in the same place,
// running this after QueryToForm would overwrite a GUID wherever Query has a text for that field.
void QueryToDetailPrompts(TComponent* Form, TDataSet* Query) {
    ForEachBoundField(Form, Query, [](TField* field, TComponent* c) {
        const QString text = field->AsString();
        if (text.isEmpty()) return;
        if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c)) {
            edit->SetTextPrompt(text);
            edit->SetTagString(text);
        } else if (dynamic_cast<TSkinFMXMemo*>(c) || dynamic_cast<TSkinFMXDateEdit*>(c) ||
                   dynamic_cast<TUxComboBox*>(c) || dynamic_cast<TUxDateTimePicker*>(c)) {
            static_cast<TFmxObject*>(c)->SetTagString(text);
        }
    });
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* c = Form->Components(i);
        if (c->ClassName() != QLatin1String("TKvLabel")) continue;
        auto* label = static_cast<TKvLabel*>(c);
        TControl* focus = label->RzFocusControl();
        // An empty TagString leaves the label's caption as it is, and hidden labels are passed
        // over.
        if (label->Visible() && focus && !focus->TagString().isEmpty()) label->SetCaption(focus->TagString());
    }
}

// Value counts in enable mode only. An input's layout gets the same treatment as the input, which
// also affects whatever else sits in that layout.
void SetComponentsByName(TComponent* Form, const QString& Names, bool EnableMode, bool Value) {
    const auto act = [EnableMode, Value](TControl* control) {
        if (!control) return;
        if (EnableMode)
            control->SetEnabled(Value);
        else
            control->SetVisible(false);
    };
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Form->Components(i));
        if (!control) continue;
        const bool named = NamedIn(Names, control->Name());
        // Enable mode goes on with named inputs, hide mode with unnamed ones. Hiding with the list
        // "Product_Price1;Notes" therefore leaves Product_Price visible too, since its name occurs
        // in the text.
        if (EnableMode != named) continue;
        // Only the input classes listed here are acted on. This keeps hide mode from hiding
        // buttons, panels and labels merely because the list does not name them.
        if (ClassIs(control, "TKvSkinFMXEdit")) {
            act(LayoutParent(control));
            act(static_cast<TKvSkinFMXEdit*>(control)->RzGuideButton());
            act(control);
        } else if (ClassIs(control, "TSkinFMXDateEdit") || ClassIs(control, "TUxDateTimeEdit") ||
                   ClassIs(control, "TUxDateTimePicker") || ClassIs(control, "TSkinFMXEdit") ||
                   ClassIs(control, "TSkinFMXMemo") || ClassIs(control, "TUxComboBox")) {
            act(control);
            act(LayoutParent(control));
        }
    }
    // Labels follow in hide mode only, and after the loop above, because they copy the visibility
    // their inputs have ended up with.
    if (EnableMode) return;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* c = Form->Components(i);
        if (c->ClassName() != QLatin1String("TKvLabel")) continue;
        auto* label = static_cast<TKvLabel*>(c);
        if (label->Visible() && label->RzFocusControl()) label->SetVisible(label->RzFocusControl()->Visible());
    }
}

// Inputs outside the list keep their state, so calls with different lists add up.
void EnableInputsByName(TComponent* Form, const QString& Names) {
    SetComponentsByName(Form, Names, true, true);
}

void DisableInputsByName(TComponent* Form, const QString& Names) {
    SetComponentsByName(Form, Names, true, false);
}

// Takes no name list, so it also reveals inputs of these classes that were hidden for another
// reason. The enabled state stays as it is.
void ShowFormInputs(TComponent* Form) {
    const auto show = [](TControl* control) {
        if (control) control->SetVisible(true);
    };
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(Form->Components(i));
        if (!control) continue;
        if (control->ClassName() == QLatin1String("TKvSkinFMXEdit")) {
            show(LayoutParent(control));
            show(static_cast<TKvSkinFMXEdit*>(control)->RzGuideButton());
            show(control);
        } else if (control->ClassName() == QLatin1String("TSkinFMXDateEdit") ||
                   control->ClassName() == QLatin1String("TUxDateTimeEdit") ||
                   control->ClassName() == QLatin1String("TUxDateTimePicker") ||
                   control->ClassName() == QLatin1String("TSkinFMXEdit") ||
                   control->ClassName() == QLatin1String("TSkinFMXMemo")) {
            show(control);
            show(LayoutParent(control));
        }
    }
}

void ClearFormInputs(TComponent* Form) {
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent* c = Form->Components(i);
        if (auto* edit = dynamic_cast<TSkinFMXEdit*>(c)) {
            const bool numeric = IsNumericEdit(edit);
            edit->SetText(QString());
            // The new filter still contains the digit run, so IsNumericEdit holds after clearing,
            // and it admits both point and comma whatever the filter was before.
            if (numeric) edit->SetFilterChar(QStringLiteral("0123456789.,"));
            // Without this, FormToQuery would write the previous record's GUID from an edit that
            // looks blank.
            if (edit->Name().contains(QLatin1String("_GUID"))) edit->SetTagString(QString());
        } else if (auto* memo = dynamic_cast<TSkinFMXMemo*>(c)) {
            memo->SetText(QString());
        } else if (auto* picker = dynamic_cast<TUxDateTimePicker*>(c)) {
            // Dates are set to the present moment, not emptied, and a new record takes that value
            // even if the user never touches the control.
            picker->SetSelectedDateTime(Now());
        } else if (auto* date = dynamic_cast<TSkinFMXDateEdit*>(c)) {
            date->SetDateTime(Now());
        }
    }
}

// Each row adds one entry to both lists, so the same index in Items and Values means the same
// parameter. The walk moves Query's cursor and does not restore its position.
void FillComboFromParams(TDataSet* Query, TUxComboBox* Combo, TFormTemplate Template) {
    Combo->Items()->Clear();
    Combo->Values()->Clear();
    // Filtering is off while the expression changes, so the new one takes effect only inside the
    // try block. For ftItems it reads Module_Name='ITEMS.SCRIPT.USERDEFINED'.
    Query->SetFiltered(false);
    Query->SetFilter(QStringLiteral("Module_Name=") +
                     QuotedStr(TemplateTableName(Template) + QStringLiteral(".SCRIPT.USERDEFINED")));
    try {
        Query->SetFiltered(true);
        if (!Query->IsEmpty()) {
            Query->First();
            while (!Query->Eof()) {
                Combo->Items()->Add(Query->FieldByName(QStringLiteral("Value_Str"))->AsString());
                Combo->Values()->Add(Query->FieldByName(QStringLiteral("Param_Name"))->AsString());
                Query->Next();
            }
        }
    } catch (...) {
        // The filter is removed before the exception goes on, so Query is not left showing only
        // this module's rows. Entries already added to the combo stay.
        Query->SetFilter(QString());
        Query->SetFiltered(false);
        throw;
    }
    Query->SetFilter(QString());
    Query->SetFiltered(false);
}

// These names form part of the Module_Name that FillComboFromParams looks for, so changing one
// cuts its combos off from the stored parameters. A template without a case gives an empty name.
QString TemplateTableName(TFormTemplate Template) {
    switch (Template) {
    case ftItems: return QStringLiteral("ITEMS");
    case ftProducts: return QStringLiteral("PRODUCTS");
    case ftCustomers: return QStringLiteral("CUSTOMERS");
    case ftTasks: return QStringLiteral("TASKS");
    case ftEmployees: return QStringLiteral("EMPLOYEES");
    case ftThreads: return QStringLiteral("THREADS");
    case ftTypes: return QStringLiteral("TYPES");
    case ftMembers: return QStringLiteral("MEMBERS");
    case ftGroups: return QStringLiteral("GROUPS");
    case ftMasters: return QStringLiteral("MASTERS");
    case ftActivities: return QStringLiteral("ACTIVITIES");
    case ftThreadDetails: return QStringLiteral("THREADDETAILS");
    case ftBaseCustoms: return QStringLiteral("BaseCustoms");
    case ftThreadsView: return QStringLiteral("THREADSVIEW");
    case ftPollquizs: return QStringLiteral("POLLQUIZS");
    default: return QString();
    }
}

} // namespace kv
