#pragma once
// The Python bridge's input/output objects: where an engine's output goes.
// The engine hands over text as Python code wrote it (from whatever thread
// wrote it); with RawOutput off, the object delivers it a line at a time
// without the line break, keeping a partial line until its break arrives
// or the run that wrote it ends. With UnicodeIO on, lines go to
// OnSendUniData, else to OnSendData as UTF-8. Handlers run on the writing
// thread.
//
// TPythonGUIInputOutput adds Output, a memo that receives the lines when no
// handler takes them (on the user-interface thread).

#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/rtl/reflection_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>

namespace kv {

class TCustomMemo;

using TIOStringEvent = Event<void(TObject* Sender, const QString& Data)>;
using TIODataEvent = Event<void(TObject* Sender, const QByteArray& Data)>;
const TTypeInfo* KvTypeInfo(const TIOStringEvent*);
const TTypeInfo* KvTypeInfo(const TIODataEvent*);

class TPythonInputOutput : public TComponent {
    KV_OBJECT(TPythonInputOutput, TComponent)
public:
    explicit TPythonInputOutput(TComponent* AOwner);

    bool RawOutput() const { return FRawOutput; }
    void SetRawOutput(bool value) { FRawOutput = value; }
    bool UnicodeIO() const { return FUnicodeIO; }
    void SetUnicodeIO(bool value) { FUnicodeIO = value; }

    // Text as written; any thread.
    void Write(const QString& text);
    // Delivers a partial line that waits for its break (the end of a run).
    void FlushPendingLine();

    TIOStringEvent OnSendUniData;
    TIODataEvent OnSendData;

protected:
    // One piece of output (a line, or raw text).
    virtual void Deliver(const QString& data);

private:
    // Held while delivering, so lines keep their order across threads.
    std::recursive_mutex FLock;
    QString FPending;
    bool FRawOutput = false;
    bool FUnicodeIO = true;
};

class TPythonGUIInputOutput : public TPythonInputOutput {
    KV_OBJECT(TPythonGUIInputOutput, TPythonInputOutput)
public:
    explicit TPythonGUIInputOutput(TComponent* AOwner);

    TCustomMemo* Output() const { return FOutput; }
    void SetOutput(TCustomMemo* value);
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Deliver(const QString& data) override;

private:
    TCustomMemo* FOutput = nullptr;
};

} // namespace kv
