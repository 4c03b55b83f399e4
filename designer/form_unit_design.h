#pragma once
// A form unit's design: its form text turned into a live design form with
// the event bindings kept apart, and the live form turned back into form
// text with the bindings in place again.
//
// Event lines have the shape "Owner.Event = Handler", Owner being "Self"
// for the form and otherwise the object that declares the event. An event
// is a property of the document whose type is a method type on the class
// the text names (the form's own class for the root); where a class is
// unknown, a property named On... whose value is an identifier. Values
// that merely hold "On" are properties like any other.
//
// Generating writes the live form and inserts, under each object line,
// every event line of that object with the blanks of a property line (one
// object level deeper), each directly below the object line: several lines
// of one object thus come in the reverse of their list order. Lines whose
// object is gone are not written (they stay in the list).

#include "platform/rtl/form_text.h"

#include <QStringList>

namespace kv {

class TComponent;
class TForm;
class TStrings;
struct rFFM_File;

struct TSplitFormDesign {
    QStringList Events;       // in document order
    TFormTextObject Document; // the text without them
};

// Raises the parser's error for text it cannot read.
TSplitFormDesign SplitFormDesignEvents(const QStringList& AContent);

// A new form owned by AOwner, read from the document (the root's class
// name is ignored, children are made by their registered classes; an
// unknown class is the reader's error and no form is left).
TForm* CreateDesignForm(const TFormTextObject& ADocument, TComponent* AOwner);

// The opening of a form unit: its event list (which the caller gives it)
// is filled when AFillEvents, and its design form is made when it has
// none. Errors of reading reach the caller with the event list filled.
void PrepareFormUnitDesign(rFFM_File& AFile, TComponent* AOwner, bool AFillEvents);

// The form text of AEditCtrl with the event lines put back.
QStringList GenerateFormText(TComponent* AEditCtrl, const TStrings* AEvents);

} // namespace kv
