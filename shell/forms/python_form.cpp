#include "shell/forms/python_form.h"

#include "platform/python/python_input_output.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/threads.h"
#include "platform/ui/memo.h"
#include "shell/kavrena_python_engine.h"

namespace kv {

TkvPythonForm::TkvPythonForm(TComponent* AOwner) : TFrmKavrenaBasisForm(AOwner) {
    SetCaption(QStringLiteral("Kavrena Python Form"));
    pyOut = new TMemo(this);
    pyOut->SetName(QStringLiteral("pyOut"));
    pyOut->SetParent(this);
    pyOut->SetAlign(TAlignLayout::Bottom);
    pyOut->SetHeight(91);

    using F = TkvPythonForm;
    // The base form's handlers run inside these.
    OnCreate = TNotifyEvent::Bind<&F::FormCreate>(this);
    OnDestroy = TNotifyEvent::Bind<&F::FormDestroy>(this);
    // Also for a form made without its creation handler (as scripts make
    // host forms): without a Python runtime, no form.
    MakeEngine();
}

TkvPythonForm::~TkvPythonForm() {
    // Also for a form deleted without its destruction handler: the engine
    // goes while the producer's buffer and lock are still whole.
    FormDestroy(this);
}

void TkvPythonForm::FormCreate(TObject* Sender) {
    TFrmKavrenaBasisForm::FormCreate(Sender);
    MakeEngine();
}

void TkvPythonForm::MakeEngine() {
    if (FkvPythonEngine) return;
    // Loads Python: without a runtime, the form's creation fails here.
    FkvPythonEngine = new TkvPythonEngine(this);
    TPythonGUIInputOutput* io = FkvPythonEngine->PyInputOutput();
    io->OnSendUniData = TIOStringEvent::Bind<&TkvPythonForm::PyFormInputOutputSendUniData>(this);
    io->SetUnicodeIO(true);
    io->SetRawOutput(false);
    io->SetOutput(pyOut);
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    if (!FOutputStream) FOutputStream = new TMemoryStream();
}

void TkvPythonForm::FormDestroy(TObject* Sender) {
    TFrmKavrenaBasisForm::FormDestroy(Sender);
    // The engine first: from its end on, no thread of its code reaches the
    // producer.
    FreeAndNil(FkvPythonEngine);
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    FreeAndNil(FOutputStream);
}

QString TkvPythonForm::ExecPyScript(const QString& pyScript) {
    MakeEngine();
    FkvPythonEngine->ExecScript(QString::fromUtf8(pyScript.toUtf8()));
    return QString();
}

void TkvPythonForm::PyFormInputOutputSendUniData(TObject*, const QString& Data) {
    if (Data.isEmpty()) return;
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    if (!FOutputStream) return;
    const bool wasEmpty = FOutputStream->Size() == 0;
    if (!wasEmpty) FOutputStream->WriteBuffer(u"\r\n", 2 * sizeof(char16_t));
    FOutputStream->WriteBuffer(Data.utf16(), Data.size() * qsizetype(sizeof(char16_t)));
    if (!wasEmpty) return;
    ++FQueuedFlushCount;
    // A flush that comes after the form's end does nothing.
    const std::uint64_t serial = LiveObjectSerial(this);
    TThread::ForceQueue(nullptr, [this, serial] {
        if (LiveObjectSerial(this) == serial) FlushOutput();
    });
}

void TkvPythonForm::FlushOutput() {
    std::lock_guard<std::recursive_mutex> lock(FCriticalSection);
    if (!FOutputStream || FOutputStream->Size() == 0 || !pyOut) return;
    const QString batch(static_cast<const QChar*>(FOutputStream->Memory()),
                        qsizetype(FOutputStream->Size() / qsizetype(sizeof(char16_t))));
    FOutputStream->Clear();
    // The batch starts on a new line at the memo's end.
    TStringList batchLines;
    batchLines.SetText(batch);
    TStrings* lines = pyOut->Lines();
    lines->BeginUpdate();
    lines->AddStrings(&batchLines);
    lines->EndUpdate();
    pyOut->GoToTextEnd();
}

KV_REFLECT(TkvPythonForm) {
    using F = TkvPythonForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("pyOut", &F::pyOut, mvPublished);
    c.Method("ExecPyScript", &F::ExecPyScript, {"pyScript"});
    c.Method("PyFormInputOutputSendUniData", &F::PyFormInputOutputSendUniData, {"Sender", "Data"}, mvPublished);
    c.Method("FormCreate", &F::FormCreate, {"Sender"}, mvPublished);
    c.Method("FormDestroy", &F::FormDestroy, {"Sender"}, mvPublished);
}

} // namespace kv
