#pragma once
// TkvPythonForm: a base form that runs Python (ExecPyScript) in an engine
// of its own and shows what the code prints in the memo pyOut. Python
// state lasts from one run to the next on the same form.
//
// Output may come from any thread (the code may start threads). The
// producer keeps it in FOutputStream as UTF-16 under FCriticalSection and,
// when the stream was empty, queues one flush to the user-interface
// thread, always deferred, also from that thread; the flush moves
// everything collected into the memo at once. So the output of one run
// shows after ExecPyScript has returned, with one flush however many lines
// it printed. Each piece of output (a printed line) gets a line of its own.
//
// A Python error raises EPythonError ("ZeroDivisionError: division by
// zero (line 3)"), which a script may catch; its traceback goes to the
// output after what the code printed before it.

#include "shell/forms/basis_form.h"

#include <mutex>

namespace kv {

class TkvPythonEngine;
class TMemo;
class TMemoryStream;

class TkvPythonForm : public TFrmKavrenaBasisForm {
    KV_OBJECT(TkvPythonForm, TFrmKavrenaBasisForm)
public:
    explicit TkvPythonForm(TComponent* AOwner);
    ~TkvPythonForm() override;

    // Always the empty text.
    QString ExecPyScript(const QString& pyScript);
    // The producer: any thread.
    void PyFormInputOutputSendUniData(TObject* Sender, const QString& Data);

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);

    // Flushes queued so far (each takes one batch of output to the memo).
    int QueuedFlushCount() const { return FQueuedFlushCount; }

    // ---- the design's components
    TMemo* pyOut = nullptr;

private:
    // The engine and the output buffer, made once.
    void MakeEngine();
    void FlushOutput();

    TMemoryStream* FOutputStream = nullptr;
    // Recursive, as the platform's critical sections are: Python that a
    // handler of the memo runs during a flush prints on the flush's thread.
    std::recursive_mutex FCriticalSection;
    TkvPythonEngine* FkvPythonEngine = nullptr;
    int FQueuedFlushCount = 0;
};

} // namespace kv
