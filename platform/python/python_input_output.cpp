/*
 * Turns text chunks of arbitrary size into deliveries to event handlers or a memo. Write cuts the
 * text into lines and keeps the unfinished rest in FPending, which FlushPendingLine sends when a
 * run ends. Both go through the virtual Deliver, where the GUI class decides between handlers and
 * its memo.
 */
#include "platform/python/python_input_output.h"

#include "platform/rtl/live_objects.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/threads.h"
#include "platform/ui/memo.h"

namespace kv {

TPythonInputOutput::TPythonInputOutput(TComponent* AOwner) : TComponent(AOwner) {}

void TPythonInputOutput::Write(const QString& text) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (FRawOutput) {
        Deliver(text);
        return;
    }
    FPending += text;
    qsizetype start = 0;
    // With "ab" pending, the text "c\n\nd" delivers "abc" and an empty line and leaves "d". The
    // delivered part is removed once, after the loop.
    for (qsizetype end = FPending.indexOf(u'\n'); end >= 0; end = FPending.indexOf(u'\n', start)) {
        Deliver(FPending.mid(start, end - start));
        start = end + 1;
    }
    FPending.remove(0, start);
}

void TPythonInputOutput::FlushPendingLine() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (FPending.isEmpty()) return;
    const QString line = FPending;
    // Cleared before delivery, so a handler that calls back into this object does not meet the
    // same line again.
    FPending.clear();
    Deliver(line);
}

void TPythonInputOutput::Deliver(const QString& data) {
    if (FUnicodeIO)
        OnSendUniData(this, data);
    else
        OnSendData(this, data.toUtf8());
}

TPythonGUIInputOutput::TPythonGUIInputOutput(TComponent* AOwner) : TPythonInputOutput(AOwner) {}

void TPythonGUIInputOutput::SetOutput(TCustomMemo* value) {
    if (FOutput == value) return;
    if (FOutput) FOutput->RemoveFreeNotification(this);
    FOutput = value;
    if (FOutput) FOutput->FreeNotification(this);
}

void TPythonGUIInputOutput::Notification(TComponent* component, TOperation operation) {
    TPythonInputOutput::Notification(component, operation);
    if (operation == opRemove && component == FOutput) FOutput = nullptr;
}

void TPythonGUIInputOutput::Deliver(const QString& data) {
    // An assigned handler takes precedence over the memo, even when both are set.
    if (OnSendUniData || OnSendData || !FOutput) {
        TPythonInputOutput::Deliver(data);
        return;
    }
    // The memo is the user-interface thread's; it may be gone by the time
    // the line arrives.
    TCustomMemo* memo = FOutput;
    // The serial tells this memo from a later object at the same address, which a pointer
    // comparison could not. Queue does not wait, so the writing thread goes on before the line is
    // shown.
    const std::uint64_t serial = LiveObjectSerial(memo);
    TThread::Queue(nullptr, [memo, serial, data] {
        if (LiveObjectSerial(memo) == serial) memo->Lines()->Add(data);
    });
}

KV_REFLECT_EVENT(TIOStringEvent, "Sender", "Data")
KV_REFLECT_EVENT(TIODataEvent, "Sender", "Data")

KV_REFLECT(TPythonInputOutput) {
    using F = TPythonInputOutput;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("RawOutput", &F::RawOutput, &F::SetRawOutput).Default(false);
    c.Published("UnicodeIO", &F::UnicodeIO, &F::SetUnicodeIO).Default(true);
    c.Event("OnSendUniData", &F::OnSendUniData);
    c.Event("OnSendData", &F::OnSendData);
}

KV_REFLECT(TPythonGUIInputOutput) {
    using F = TPythonGUIInputOutput;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Output", &F::Output, &F::SetOutput);
}

} // namespace kv
