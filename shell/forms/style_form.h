#pragma once
// TkvStyleForm: a base form with two style books of its own, a dark one
// (its starting look) and a light one, that a script switches between with
// kvSetStyle. The drawing form builds on it.

#include "shell/forms/basis_form.h"

namespace kv {

class TStyleBook;

class TkvStyleForm : public TFrmKavrenaBasisForm {
    KV_OBJECT(TkvStyleForm, TFrmKavrenaBasisForm)
public:
    explicit TkvStyleForm(TComponent* AOwner);

    // Makes aStyleBook the form's style book.
    void kvSetStyle(TStyleBook* aStyleBook);
    void FormCreate(TObject* Sender);

    TStyleBook* DarkSB = nullptr;
    TStyleBook* LightSB = nullptr;
};

// The two books' looks, one set per platform.
void FillDarkStyleBook(TStyleBook* book);
void FillLightStyleBook(TStyleBook* book);

} // namespace kv
