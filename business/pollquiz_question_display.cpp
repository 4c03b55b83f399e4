// One question on the question page: its description, its hint and one row
// per choice, each with its selection control and, for a typed answer, its
// editor. An answer given in this opening wins over the saved one; going
// back ("PRIOR") never falls back to the saved answers, so a choice the
// member unticked stays unticked.

#include "business/pollquiz_answers_form.h"

#include "platform/base/localization.h"
#include "platform/base/number_helpers.h"
#include "platform/base/text_helpers.h"
#include "platform/base/typed_numbers.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/packs/skin_controls.h"
#include "platform/packs/skin_material.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/check_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "shell/picture_files.h"
#include "wrappers/ui/layout_wrappers.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"
#include "wrappers/ui/pro_family.h"
#include "wrappers/ui/tool_controls.h"

#include <QFontMetricsF>
#include <cmath>
#include <memory>

namespace kv {

namespace {

QString QuestionFieldText(TKvJSONQuery* q, const char* name) {
    TField* f = q && q->Active() && !q->Eof() ? q->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

// The suffix is the zero-based row number. Other methods find rows by this name, so each must use
// the same prefix.
QString ChoiceRowName(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

// The selection control of a choice row (radio button or check box).
TCheckControl* RowSelection(TComponent* row) {
    // Relies on ownership: the selection control is created with the row as its owner. A null row
    // gives null, which callers use to pass over numbers without a row.
    for (int i = 0; row && i < row->ComponentCount(); ++i)
        if (auto* c = ObjectAs<TCheckControl>(row->Components(i))) return c;
    return nullptr;
}

// Finds the answer of a choice first in the answers of this opening, then
// (unless going back) in the saved ones; the set holding it, or nil.
TKvJSONQuery* FindChoiceAnswer(TKvJSONQuery* given, TKvJSONQuery* saved, const QString& filter, bool prior) {
    for (TKvJSONQuery* q : {given, saved}) {
        if (q == saved && prior) break;
        if (!q || !q->Active()) continue;
        q->SetFilter(filter);
        q->SetFiltered(true);
        if (q->RecordCount() > 0) {
            q->First();
            // The set is returned still filtered and on the matching record, so that the caller
            // can read the answer's fields. The caller must switch the filter off afterwards.
            return q;
        }
        q->SetFiltered(false);
    }
    return nullptr;
}

} // namespace

// Frees the old choice rows, moves the question cursor and rebuilds the page from the record it
// lands on. A move other than the four words leaves the cursor alone and redraws the current
// question. Because the old rows are destroyed, answers on screen must be recorded before the
// call.
void TFrmPollquizAnswers::DisplayQuestion(const QString& AMove) {
    ShowAnswerPage(1);
    // Tag is the number of the last row, so this has to run before the reset to -1 further down.
    for (int i = 0; i <= VertSCThreadFields->Tag(); ++i)
        if (TComponent* row = VertSCThreadFields->FindComponent(ChoiceRowName("LytChoice_", i))) TObject::Free(row);
    if (!QuestionsDataQry || !QuestionsDataQry->Active()) return;
    const QString move = AMove.toUpper();
    if (move == u"FIRST")
        QuestionsDataQry->First();
    else if (move == u"NEXT")
        QuestionsDataQry->Next();
    else if (move == u"PRIOR")
        QuestionsDataQry->Prior();
    else if (move == u"LAST")
        QuestionsDataQry->Last();
    // The move is passed on because a grid numbers its steps differently forwards and backwards.
    if (CurrentQuestionIsGrid()) {
        DisplayGridQuestion(AMove);
        return;
    }
    const bool prior = move == u"PRIOR";
    const QString guid = QuestionFieldText(QuestionsDataQry, "Question_GUID");
    const QString description =
        LocalizeKeepDoublePipes(UnescapeText(QuestionFieldText(QuestionsDataQry, "Question_Description")));
    Question_Description->SetText(description);
    SyntaxMemo->Lines()->SetText(description);
    PnlQuestionDescription->SetHeight(
        MeasureTextHeight(Question_Description, Question_Description->Width() - 10, description) + 20);
    // Marks which question is on screen. It is set before the fetch starts because the picture
    // callback compares against it.
    Question_Description->SetTagString(guid);
    Question_Description->SetVisible(true);
    SyntaxMemo->SetVisible(false);
    if (StrToIntDefTrim(QuestionFieldText(QuestionsDataQry, "Question_SyntaxStyleID"), 0) > 0)
        PnlQuestionDescription->SetHeight(PnlQuestionDescription->Height() + 80);

    RecQuestion_Image->SetVisible(false);
    const QString image = QuestionFieldText(QuestionsDataQry, "Question_Image");
    if (image.length() > 10) {
        // A picture that does not load leaves the image empty; one that
        // arrives once the member has moved on is not this question's.
        FetchBitmap(image, QString(), RecQuestion_Image,
                    [this, guid](std::unique_ptr<TBitmap> picture, std::exception_ptr) {
                        if (picture && Question_Description->TagString() == guid)
                            RecQuestion_Image->Bitmap()->Assign(picture.get());
                    });
        RecQuestion_Image->SetVisible(true);
    }

    const int type = StrToIntDefTrim(QuestionFieldText(QuestionsDataQry, "Question_Type"), 0);
    // ShowQuestionHint takes the question type from this tag, so the tag must be set first.
    LblQuestion_Type->SetTag(type);
    ShowQuestionHint(StrToIntDefTrim(QuestionFieldText(QuestionsDataQry, "Question_Required"), 0));

    if (!QuestionChoicesDataQry || !QuestionChoicesDataQry->Active()) return;
    QuestionChoicesDataQry->SetFilter(QStringLiteral("Choice_Question_GUID=") + QuotedWide(guid));
    QuestionChoicesDataQry->SetFiltered(true);
    if (QuestionChoicesDataQry->RecordCount() == 0) return;
    // -1 means no rows. Each choice raises it by one, so three choices end at 2 and loops over the
    // rows run from 0 to Tag inclusive.
    VertSCThreadFields->SetTag(-1);
    VertSCThreadFields->BeginUpdate();
    float top = 0;
    for (QuestionChoicesDataQry->First(); !QuestionChoicesDataQry->Eof(); QuestionChoicesDataQry->Next()) {
        const int n = int(VertSCThreadFields->Tag()) + 1;
        VertSCThreadFields->SetTag(n);
        const int choiceType = StrToIntDefTrim(QuestionFieldText(QuestionChoicesDataQry, "Choice_Type"), 0);
        auto* row = new TKvLayout(VertSCThreadFields);
        row->SetName(ChoiceRowName("LytChoice_", n));
        row->SetParent(VertSCThreadFields);
        // Choice type 1 holds a memo and gets the taller row. The running top places each row
        // below the one before: a memo row and a text row start at 0 and 100, the next at 170.
        row->SetHeight(choiceType == 1 ? 100 : 70);
        row->SetWidth(VertSCThreadFields->Width());
        row->Position()->SetY(top);
        row->SetAlign(TAlignLayout::Top);
        top += row->Height();

        TCheckControl* selection = nullptr;
        // Question types 1 and 2 use check boxes, type 0 radio buttons. Another type leaves the
        // row without a selection control, and RowSelection returns null for it.
        if (type == 1 || type == 2) {
            auto* box = new TKvCheckBox(row);
            box->OnChange = TNotifyEvent::Bind<&TFrmPollquizAnswers::CommonCheckBoxClick>(this);
            selection = box;
        } else if (type == 0) {
            auto* radio = new TKvRadioButton(row);
            radio->SetGroupName(QStringLiteral("PollquizChoices_") + guid);
            selection = radio;
        } else {
            continue;
        }
        selection->SetName(ChoiceRowName("SelectionChoice_", n));
        selection->SetParent(row);
        selection->SetAlign(TAlignLayout::Top);
        selection->SetHeight(35);
        const QString name = QuestionFieldText(QuestionChoicesDataQry, "Choice_Name");
        selection->SetText(name + (name.isEmpty() ? QString() : QStringLiteral(")")) + QLatin1Char(' ') +
                           LocalizeKeepDoublePipes(QuestionFieldText(QuestionChoicesDataQry, "Choice_Description")));
        selection->TextSettings()->SetWordWrap(true);
        const QString choiceGuid = QuestionFieldText(QuestionChoicesDataQry, "Choice_GUID");
        // The tag string is the choice GUID and a semicolon, followed by the Answer_GUID when an
        // answer is found below. Nothing after the semicolon means none was found.
        selection->SetTagString(choiceGuid + QLatin1Char(';'));
        selection->SetTag(choiceType);
        const int choiceId = StrToIntDefTrim(QuestionFieldText(QuestionChoicesDataQry, "Choice_ID"), 0);
        if (auto* box = ObjectAs<TKvCheckBox>(selection)) box->KvTagInt = choiceId;
        if (auto* radio = ObjectAs<TKvRadioButton>(selection)) radio->KvTagInt = choiceId;

        TKvJSONQuery* source = FindChoiceAnswer(
            QuestionAnswersDataQry, SavedAnswersDataQry,
            QStringLiteral("Answer_Question_GUID=") + QuotedWide(guid) + QStringLiteral(" AND Answer_Choice_GUID =") +
                QuotedWide(choiceGuid),
            prior);
        if (source) {
            selection->SetIsChecked(true);
            selection->SetTagString(selection->TagString() + QuestionFieldText(source, "Answer_GUID"));
        }
        // On a type 2 question the box stays hidden and only carries the state: typing ticks it
        // through TypedAnswerChange. On type 1 the member clicks it directly.
        if (ObjectAs<TKvCheckBox>(selection)) selection->SetVisible(type == 1);

        TControl* editor = nullptr;
        const auto answer = [&](const char* field) { return source ? QuestionFieldText(source, field) : QString(); };
        switch (choiceType) {
        case 1: {
            auto* memo = new TKvProMemo(row);
            memo->SetName(ChoiceRowName("MemoChoice_", n));
            // The stored value goes in before the handler is bound, so filling the editor does not
            // count as typing. The edit and date cases keep the same order.
            if (source) memo->SetText(answer("Answer_Value_Text"));
            memo->OnChangeTracking = TNotifyEvent::Bind<&TFrmPollquizAnswers::TypedAnswerChange>(this);
            editor = memo;
            break;
        }
        case 2:
        case 3:
        case 4: {
            auto* edit = new TKvProEdit(row);
            edit->SetName(ChoiceRowName("EdtChoice_", n));
            static const char* const prompts[] = {
                "You can type something | Bir şey yazabilirsiniz", "You can type number | Sayı yazabilirsiniz",
                "You can type decimal number | Ondalıklı sayı yazabilirsiniz"};
            static const TTypeOfField kinds[] = {taString, taInteger, taFloat};
            // Choice types 2, 3 and 4 index both tables as 0, 1 and 2, so type 3 gets taInteger
            // and the number prompt.
            edit->SetKvTypeOfField(kinds[choiceType - 2]);
            if (choiceType == 4) edit->SetFilterChar(TypedNumberCharacters(kDecimalAnswerCharacters));
            edit->SetTextPrompt(LocalizeText(QString::fromUtf8(prompts[choiceType - 2])));
            if (source) {
                if (choiceType == 2) edit->SetText(answer("Answer_Value_Str"));
                if (choiceType == 3) edit->SetText(answer("Answer_Value_Integer"));
                // An answer stored as 2.5 is shown as 2,5, since the decimal edit works with a
                // comma.
                if (choiceType == 4) edit->SetText(answer("Answer_Value_Float").replace(QLatin1Char('.'), QLatin1Char(',')));
            }
            edit->OnChangeTracking = TNotifyEvent::Bind<&TFrmPollquizAnswers::TypedAnswerChange>(this);
            editor = edit;
            break;
        }
        case 5: {
            auto* date = new TKvDateEdit(row);
            date->SetName(ChoiceRowName("DateEdit_", n));
            if (source) date->SetDate(SqlTextToDateTime(answer("Answer_Value_Date")));
            date->OnChange = TNotifyEvent::Bind<&TFrmPollquizAnswers::TypedAnswerChange>(this);
            editor = date;
            break;
        }
        default:
            break;
        }
        // Done only after the editor has taken its value, because the filter is what keeps the set
        // on the matching record.
        if (source) source->SetFiltered(false);
        if (auto* skinned = dynamic_cast<TSkinMaterialOwner*>(editor); skinned && FThemed) {
            TSkinMaterial* material = skinned->SelfOwnMaterial();
            material->BackColor()->BorderColor = AlphaColor(FThemeColor);
            material->BackColor()->BorderWidth = 1;
            material->BackColor()->IsFill = true;
            material->SetIsTransparent(false);
        }
        if (editor) {
            editor->SetParent(row);
            editor->SetAlign(TAlignLayout::Client);
            // Links the pair both ways: TypedAnswerChange goes from editor to selection,
            // TypedDecimalsReadable from selection to editor. The row owns both, so freeing it
            // removes both ends together.
            editor->SetTagObject(selection);
            selection->SetTagObject(editor);
        }
    }
    VertSCThreadFields->EndUpdate();
    QuestionChoicesDataQry->SetFiltered(false);
}

void TFrmPollquizAnswers::ShowQuestionHint(int ARequired) {
    const int kind = int(LblQuestion_Type->Tag());
    QString hint = kind == 0   ? LocalizeText(QStringLiteral("Tick one of the options|Seçeneklerden birini işaretleyiniz"))
                   : kind == 1 ? LocalizeText(QStringLiteral("Tick the appropriate options|Uygun olan seçenekleri işaretleyiniz"))
                               : LocalizeText(QStringLiteral("Please fill in the blank field|Lütfen boş alanı doldurunuz"));
    // Required 1 extends the hint, as in "Tick one of the options. (Required)", while 2 replaces
    // it altogether.
    if (ARequired == 1) hint += QStringLiteral(". (") + LocalizeText(QStringLiteral("Required|Zorunlu")) + QLatin1Char(')');
    if (ARequired == 2)
        hint = LocalizeText(QStringLiteral("Choosing The Right One Is Required|Doğru Olanı Seçmek Zorunlu"));
    LblQuestion_Type->SetText(hint);
}

// Returns the wrapped height plus one spare line measured from the letter m: three lines of 16
// give 48 + 16 = 64.
float TFrmPollquizAnswers::MeasureTextHeight(TLabel* ALabel, float AWidth, const QString& AText) {
    const QFontMetricsF metrics(ALabel->TextSettings()->Font()->ToQFont());
    // The caller passes the label width less 10, which can be zero or negative on a narrow label;
    // the floor of 1 keeps the rectangle valid.
    const QRectF area(0, 0, std::max(AWidth, 1.0f), 65535);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    return float(std::round(metrics.boundingRect(area, flags, AText).height()) +
                 std::round(metrics.boundingRect(area, flags, QStringLiteral("m")).height()));
}

// Keeps the tick in step with what is typed. Text of blanks only unticks the choice, and an editor
// not yet linked to a selection is ignored. For a radio button, ticking also clears the other
// choices in its group.
void TFrmPollquizAnswers::TypedAnswerChange(TObject* Sender) {
    auto* editor = ObjectAs<TControl>(Sender);
    auto* selection = editor ? ObjectAs<TCheckControl>(editor->TagObject()) : nullptr;
    if (!selection) return;
    QString text;
    if (auto* edit = ObjectAs<TKvProEdit>(editor)) text = edit->Text();
    else if (auto* memo = ObjectAs<TKvProMemo>(editor)) text = memo->Text();
    else if (auto* date = ObjectAs<TKvDateEdit>(editor)) text = date->DateStr();
    selection->SetIsChecked(!text.trimmed().isEmpty());
}

void TFrmPollquizAnswers::CommonCheckBoxClick(TObject*) {}

// Grid mode asks whether each required row has a tick and ignores ARightChoice. Question mode asks
// whether some choice is ticked or, with a nonzero ARightChoice, whether the choice with that
// Choice_ID is: ticks on 3 and 7 satisfy 7 but not 5.
bool TFrmPollquizAnswers::HasCheckedChoice(bool AGridMode, int ARightChoice) {
    if (AGridMode) {
        const int rows = GridPanelSurvey->KvTagInt;
        // Without a label in the first row no grid was built, and the loop below would otherwise
        // report success or read missing cells.
        if (rows <= 0 || !GridPanelSurvey->ControlAt(0, 1)) return false;
        // The count includes the label column: three choices give 4 columns, with cells in columns
        // 1 to 3.
        const int columns = GridPanelSurvey->ColumnCollection()->Count();
        for (int r = 1; r <= rows; ++r) {
            auto* label = ObjectAs<TKvProLabel>(GridPanelSurvey->ControlAt(0, r));
            if (!label || label->KvTagInt == 0) continue;
            bool ticked = false;
            for (int k = 1; k < columns && !ticked; ++k)
                if (auto* cell = ObjectAs<TCheckControl>(GridPanelSurvey->ControlAt(k, r))) ticked = cell->IsChecked();
            if (!ticked) return false;
        }
        return true;
    }
    for (int i = 0; i <= VertSCThreadFields->Tag(); ++i) {
        TCheckControl* selection = RowSelection(VertSCThreadFields->FindComponent(ChoiceRowName("LytChoice_", i)));
        if (!selection || !selection->IsChecked()) continue;
        if (ARightChoice == 0) return true;
        const int id = ObjectAs<TKvCheckBox>(selection)     ? ObjectAs<TKvCheckBox>(selection)->KvTagInt
                       : ObjectAs<TKvRadioButton>(selection) ? ObjectAs<TKvRadioButton>(selection)->KvTagInt
                                                             : 0;
        if (id == ARightChoice) return true;
    }
    return false;
}

// Goes through the rows in order and stops at the first unreadable decimal, so the member sees one
// message per attempt.
bool TFrmPollquizAnswers::TypedDecimalsReadable() {
    for (int i = 0; i <= VertSCThreadFields->Tag(); ++i) {
        TCheckControl* selection = RowSelection(VertSCThreadFields->FindComponent(ChoiceRowName("LytChoice_", i)));
        // Tag is the choice type DisplayQuestion stored, 4 for a decimal, not a row number.
        // Unticked rows are skipped because they give no answer.
        if (!selection || !selection->IsChecked() || selection->Tag() != 4) continue;
        auto* edit = ObjectAs<TKvProEdit>(selection->TagObject());
        if (!edit) continue;
        const TTypedNumber number = ReadTypedNumber(edit->Text(), kDecimalAnswerCharacters);
        // A tick without text is possible: a radio button or a visible check box can be ticked by
        // hand, without TypedAnswerChange running.
        if (number.Kind == TTypedNumber::Empty) {
            ShowMessage(LocalizeText(QStringLiteral("Please type a decimal number|Lütfen ondalıklı bir sayı yazınız")));
            return false;
        }
        // The edit's filter limits which characters are typed, not their order, so text such as
        // 1,,2 still has to be checked here.
        if (!number.IsNumber()) {
            ShowMessage(NotANumberMessage(edit->Text(), QString(), kDecimalAnswerCharacters));
            return false;
        }
    }
    return true;
}

} // namespace kv
