/*
 * Builds a small script editor in code: a language box, buttons to run, clear, save and load, and
 * the editor itself. The constructor makes the controls, binds the handlers and then calls
 * MakeEditor, which FormCreate calls again without effect if the editor exists. The buttons all
 * work on the lines of SyntaxMemo; Save and Load share the one file that SourceFileName gives, and
 * Run hands the text to the application object. The handlers test SyntaxMemo first, as it is null
 * until MakeEditor has run.
 */
#include "shell/forms/syntax_form.h"

#include "environment/application_object.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/layouts.h"
#include "platform/ui/memo.h"
#include "shell/editor_extensions.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_controls.h"

#include <QFileInfo>
#include <algorithm>

namespace kv {

namespace {

// The languages of CmbLanguage's items, in item order.
constexpr TUxMemoLanguage kSyntaxFormLanguages[] = {mlJavascript, mlPascal, mlCpp,  mlCsharp,
                                                    mlKotlin,     mlPython, mlSwift};

// A row orders its left-aligned controls by their places, and a control
// made in code stands at 0: each one starts past the row's last, so that
// the row reads in the order the controls are made.
void PlaceAtRowEnd(TControl* control, TFmxObject* row) {
    // The result is the largest right edge among the other controls; children that are not
    // controls are skipped, margins are not counted and an empty row gives 0. With controls at 0
    // (40 wide) and 40 (60 wide), the edges are 40 and 100, so the new one starts at 100.
    float end = 0;
    for (TFmxObject* child : row->ChildList())
        if (auto* other = ObjectAs<TControl>(child); other && other != control)
            end = std::max(end, other->Position()->X() + other->Width());
    control->Position()->SetX(end);
}

// The name and the text are read as Latin-1. The button already belongs to the row when it is
// placed, which works because PlaceAtRowEnd leaves the control itself out of its search.
TKvProButton* MakeSyntaxFormButton(TComponent* owner, TFmxObject* parent, const char* name, const char* text,
                                   TAlignLayout align) {
    auto* button = new TKvProButton(owner);
    button->SetName(QString::fromLatin1(name));
    button->SetParent(parent);
    PlaceAtRowEnd(button, parent);
    button->SetAlign(align);
    button->SetWidth(100);
    button->SetHeight(40);
    button->SetText(QString::fromLatin1(text));
    return button;
}

} // namespace

TkvSyntaxForm::TkvSyntaxForm(TComponent* AOwner) : TFrmKavrenaBasisForm(AOwner) {
    SetCaption(QStringLiteral("FrmKavrenaBasisForm1"));
    SetClientWidth(786);
    SetClientHeight(745);

    CmbLanguage = new TComboBox(this);
    CmbLanguage->SetName(QStringLiteral("CmbLanguage"));
    CmbLanguage->SetParent(LytTopBar);
    PlaceAtRowEnd(CmbLanguage, LytTopBar);
    CmbLanguage->SetAlign(TAlignLayout::Left);
    CmbLanguage->SetWidth(96);
    CmbLanguage->SetHeight(40);
    CmbLanguage->Margins()->SetLeft(5);
    CmbLanguage->Margins()->SetTop(5);
    CmbLanguage->Margins()->SetRight(5);
    CmbLanguage->Margins()->SetBottom(5);
    // The position of an item, not its text, selects the language, so these items and
    // kSyntaxFormLanguages must keep the same length and order. Picking "kotlin" gives index 4,
    // which is mlKotlin; "NXObject" at index 0 stands for mlJavascript.
    for (const char* item : {"NXObject", "Base", "C", "csharp", "kotlin", "python", "swift"})
        CmbLanguage->Items()->Add(QString::fromLatin1(item));
    // Selected before OnChange is bound, so this first choice does not reach CmbLanguageChange.
    // MakeEditor sets the matching language itself.
    CmbLanguage->SetItemIndex(0);
    CmbLanguage->OnChange = TNotifyEvent::Bind<&TkvSyntaxForm::CmbLanguageChange>(this);

    using F = TkvSyntaxForm;
    // The box already has its width of 96 here, and Run is placed past its right edge; Clear All
    // then goes past Run in the same way.
    BtnRun = MakeSyntaxFormButton(this, LytTopBar, "BtnRun", "Run", TAlignLayout::Left);
    BtnRun->OnClick = TNotifyEvent::Bind<&F::BtnRunClick>(this);
    BtnClearAll = MakeSyntaxFormButton(this, LytTopBar, "BtnClearAll", "Clear All", TAlignLayout::Left);
    BtnClearAll->OnClick = TNotifyEvent::Bind<&F::BtnClearAllClick>(this);

    KvProPanel1 = new TKvProPanel(this);
    KvProPanel1->SetName(QStringLiteral("KvProPanel1"));
    KvProPanel1->SetParent(this);
    KvProPanel1->SetAlign(TAlignLayout::Top);
    KvProPanel1->SetHeight(50);
    BtnSave = MakeSyntaxFormButton(this, KvProPanel1, "BtnSave", "Save", TAlignLayout::Right);
    BtnSave->OnClick = TNotifyEvent::Bind<&F::BtnSaveClick>(this);
    BtnLoad = MakeSyntaxFormButton(this, KvProPanel1, "BtnLoad", "Load", TAlignLayout::Right);
    BtnLoad->OnClick = TNotifyEvent::Bind<&F::BtnLoadClick>(this);

    MemoLyt = new TLayout(this);
    MemoLyt->SetName(QStringLiteral("MemoLyt"));
    MemoLyt->SetParent(this);
    MemoLyt->SetAlign(TAlignLayout::Client);
    AndroidMemo = new TMemo(this);
    AndroidMemo->SetName(QStringLiteral("AndroidMemo"));
    AndroidMemo->SetParent(MemoLyt);
    AndroidMemo->SetAlign(TAlignLayout::Client);
    AndroidMemo->SetVisible(false);

    // The base form's handlers run inside these.
    OnCreate = TNotifyEvent::Bind<&F::FormCreate>(this);
    OnKeyDown = TKeyEvent::Bind<&F::FormKeyDown>(this);
    OnVirtualKeyboardShown = TVirtualKeyboardEvent::Bind<&F::FormVirtualKeyboardShown>(this);
    OnVirtualKeyboardHidden = TVirtualKeyboardEvent::Bind<&F::FormVirtualKeyboardHidden>(this);
    // Also for a form made without its creation handler (as scripts make
    // host forms).
    MakeEditor();
}

// The separator is added only where it is lacking: "/data/app" and "/data/app/" both give
// "/data/app/Source.Txt". Without an application object or a folder the result is the bare file
// name, which is relative to the current directory.
QString TkvSyntaxForm::SourceFileName() {
    QString folder = AppObject() ? AppObject()->FAppFilesPath : QString();
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder + QStringLiteral("Source.Txt");
}

void TkvSyntaxForm::FormCreate(TObject* Sender) {
    TFrmKavrenaBasisForm::FormCreate(Sender);
    MakeEditor();
}

// The test at the top makes repeated calls harmless to the text: a second editor is not made, and
// the first keeps its lines and settings.
void TkvSyntaxForm::MakeEditor() {
    if (SyntaxMemo) return;
    SyntaxMemo = new TUxMemo(this);
    SyntaxMemo->SetName(QStringLiteral("SyntaxMemo"));
    SyntaxMemo->SetParent(this);
    SyntaxMemo->SetAlign(TAlignLayout::Client);
    // A Windows face: the editor draws it in the system's monospace font.
    SyntaxMemo->SetFontFamily(QStringLiteral("Consolas"));
    SyntaxMemo->SetFontName(QStringLiteral("Consolas"));
    SyntaxMemo->SetWordWrapColumn(80);
    AddEditorExtensions(SyntaxMemo);
    SyntaxMemo->SetActiveSource(-1);
    // Agrees with item 0, which the constructor selects in the language box; change both together.
    SyntaxMemo->SetLanguage(mlJavascript);
}

void TkvSyntaxForm::CmbLanguageChange(TObject*) {
    if (!SyntaxMemo) return;
    const int index = CmbLanguage->ItemIndex();
    // An index of -1, when no item is selected, or one past the table leaves the language as it
    // is.
    if (index < 0 || index >= int(std::size(kSyntaxFormLanguages))) return;
    SyntaxMemo->BeginUpdate();
    SyntaxMemo->SetLanguage(kSyntaxFormLanguages[index]);
    SyntaxMemo->EndUpdate();
}

// Runs the text as it stands in the editor, saved or not. The language box plays no part: it
// changes only the editor's language setting. Without an application object nothing happens.
void TkvSyntaxForm::BtnRunClick(TObject*) {
    TKvaApp* app = AppObject();
    if (!app || !SyntaxMemo) return;
    app->ExecScriptInNewScript(SyntaxMemo->Lines()->Text(), QStringLiteral("kvSyntaxFormScript"), nullptr,
                               QStringLiteral("kvSyntaxForm"));
}

// Empties the editor only; the saved file stays and can be loaded again.
void TkvSyntaxForm::BtnClearAllClick(TObject*) {
    if (SyntaxMemo) SyntaxMemo->Lines()->Clear();
}

// Each save goes to the same file name, so it replaces the text saved before.
void TkvSyntaxForm::BtnSaveClick(TObject*) {
    // UTF-8 without a byte-order mark, whatever the loaded file had.
    if (SyntaxMemo) SyntaxMemo->Lines()->SaveToFile(SourceFileName(), teDefault);
}

// If nothing has been saved yet, the editor keeps its text. Otherwise the file's lines take the
// place of the current ones, unsaved changes included.
void TkvSyntaxForm::BtnLoadClick(TObject*) {
    const QString file = SourceFileName();
    if (SyntaxMemo && QFileInfo::exists(file)) SyntaxMemo->Lines()->LoadFromFile(file);
}

// The base handler gets Key by reference and runs first, so F5 starts the script only if the key
// still holds that value afterwards.
void TkvSyntaxForm::FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
    TFrmKavrenaBasisForm::FormKeyDown(Sender, Key, KeyChar, Shift);
    if (Key == vkF5) BtnRunClick(BtnRun);
}

void TkvSyntaxForm::FormVirtualKeyboardShown(TObject* Sender, bool KeyboardVisible, const TRect& Bounds) {
    TFrmKavrenaBasisForm::FormVirtualKeyboardShown(Sender, KeyboardVisible, Bounds);
}

void TkvSyntaxForm::FormVirtualKeyboardHidden(TObject* Sender, bool KeyboardVisible, const TRect& Bounds) {
    TFrmKavrenaBasisForm::FormVirtualKeyboardHidden(Sender, KeyboardVisible, Bounds);
    // With the keyboard gone, the editor needs no room below it, so its bottom margin goes back to
    // 0 whatever it was.
    if (SyntaxMemo) SyntaxMemo->Margins()->SetBottom(0);
}

// Members are registered under text names, so renaming one in C++ does not change the name seen
// through reflection. SyntaxMemo, which MakeEditor creates, is registered without mvPublished,
// unlike the controls made directly in the constructor.
KV_REFLECT(TkvSyntaxForm) {
    using F = TkvSyntaxForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("CmbLanguage", &F::CmbLanguage, mvPublished);
    c.Field("BtnRun", &F::BtnRun, mvPublished);
    c.Field("BtnClearAll", &F::BtnClearAll, mvPublished);
    c.Field("KvProPanel1", &F::KvProPanel1, mvPublished);
    c.Field("BtnSave", &F::BtnSave, mvPublished);
    c.Field("BtnLoad", &F::BtnLoad, mvPublished);
    c.Field("MemoLyt", &F::MemoLyt, mvPublished);
    c.Field("AndroidMemo", &F::AndroidMemo, mvPublished);
    c.Field("SyntaxMemo", &F::SyntaxMemo);
    c.Method("FormCreate", &F::FormCreate, {"Sender"}, mvPublished);
    c.Method("BtnRunClick", &F::BtnRunClick, {"Sender"}, mvPublished);
    c.Method("BtnClearAllClick", &F::BtnClearAllClick, {"Sender"}, mvPublished);
    c.Method("BtnSaveClick", &F::BtnSaveClick, {"Sender"}, mvPublished);
    c.Method("BtnLoadClick", &F::BtnLoadClick, {"Sender"}, mvPublished);
    c.Method("CmbLanguageChange", &F::CmbLanguageChange, {"Sender"}, mvPublished);
}

} // namespace kv
