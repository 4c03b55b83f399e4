/*
 * Converts between stored form text and a live form, keeping event bindings as plain text because
 * their handlers are not methods of the running program. On opening, the text is parsed, the
 * bindings are moved out of the object tree into a list, and the remaining tree is read into a
 * form. On generating, the live form is written out and the list is merged back by object name.
 */
#include "designer/form_unit_design.h"

#include "designer/unit_record.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/form_text_printer.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/form.h"

#include <QRegularExpression>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// A dotted name addresses a part of a property and is never taken as an event. For a known class
// its streamed properties decide, ignoring case, and a name it lacks stays an ordinary property.
bool IsDesignEventProperty(TClass cls, const TFormTextProperty& prop) {
    if (prop.Name.contains(u'.')) return false;
    if (!cls)
        return prop.Name.startsWith(u"On"_s) && prop.Value.Kind == fvIdent;
    for (const TPropertyInfo* info : StreamedProperties(cls))
        if (info->Name().compare(prop.Name, Qt::CaseInsensitive) == 0) return info->IsEvent();
    return false;
}

// Lists an object's own events before those of its children. OnClick on Button1 with the handler
// Button1Click becomes "Button1.OnClick = Button1Click".
void SplitObjectEvents(TFormTextObject& object, const QString& owner, TClass cls, QStringList& events) {
    std::vector<TFormTextProperty> kept;
    for (TFormTextProperty& prop : object.Properties) {
        if (IsDesignEventProperty(cls, prop))
            events << owner + u'.' + prop.Name + u" = "_s + PrintFormTextValue(prop.Value, 0);
        else
            kept.push_back(std::move(prop));
    }
    object.Properties = std::move(kept);
    for (TFormTextObject& child : object.Children)
        SplitObjectEvents(child, child.Name, GetClass(child.ClassName), events);
}

} // namespace

TSplitFormDesign SplitFormDesignEvents(const QStringList& AContent) {
    TSplitFormDesign split;
    split.Document = ParseFormText(AContent.join(u"\r\n"_s) + u"\r\n"_s);
    SplitObjectEvents(split.Document, u"Self"_s, TForm::StaticClass(), split.Events);
    return split;
}

TForm* CreateDesignForm(const TFormTextObject& ADocument, TComponent* AOwner) {
    auto* form = new TForm(AOwner, 0);
    try {
        form->AfterConstruction();
        TFormTextReader reader;
        reader.ReadRootComponent(ADocument, form);
    } catch (...) {
        TObject::Free(form);
        throw;
    }
    return form;
}

// Returns early when there is nothing to fill or make, which spares parsing the content on every
// refresh of the tabs.
void PrepareFormUnitDesign(rFFM_File& AFile, TComponent* AOwner, bool AFillEvents) {
    if (!AFillEvents && AFile.DesCtrl) return;
    const TSplitFormDesign split = SplitFormDesignEvents(AFile.Content_Des);
    if (AFillEvents && AFile.Events) AFile.Events->AddStrings(split.Events);
    if (!AFile.DesCtrl) AFile.DesCtrl = CreateDesignForm(split.Document, AOwner);
}

QStringList GenerateFormText(TComponent* AEditCtrl, const TStrings* AEvents) {
    // Only the head of an object: a value that holds the word never is one.
    static const QRegularExpression objectLine(u"^\\s*(object|inherited|inline)\\s+(\\w+)\\s*:"_s);
    QStringList lines = WriteFormText(AEditCtrl, u"\r\n"_s).split(u"\r\n"_s);
    // Text ending in a line break splits into one empty string too many.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const int eventCount = AEvents ? AEvents->Count() : 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = objectLine.match(lines.at(i));
        if (!m.hasMatch()) continue;
        QString name = m.captured(2);
        if (name == AEditCtrl->Name()) name = u"Self"_s;
        const QString prefix = name + u'.';
        const QString indent(m.capturedStart(1) + 2, u' ');
        for (int e = 0; e < eventCount; ++e) {
            const QString event = AEvents->Strings(e);
            // The prefix includes the dot, so "Button1." does not match "Button10.OnClick".
            // Inserted lines are visited by the outer loop too, but do not look like object lines
            // and pass through.
            if (event.startsWith(prefix)) lines.insert(i + 1, indent + event.mid(prefix.size()));
        }
    }
    return lines;
}

} // namespace kv
