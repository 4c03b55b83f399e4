#pragma once
// The answering dialog provider: what the program would show is recorded,
// and answered from a queue the test fills (or by a function it sets),
// without any window. Installed for its lifetime.

#include "platform/ui/dialogs.h"

#include <deque>
#include <vector>

namespace kv {

class TAnsweringDialogs : public TDialogProvider {
public:
    TAnsweringDialogs();
    ~TAnsweringDialogs() override;
    TAnsweringDialogs(const TAnsweringDialogs&) = delete;
    TAnsweringDialogs& operator=(const TAnsweringDialogs&) = delete;

    // The next message dialog closes with this result.
    void Answer(TModalResult result);
    // The next input dialog is confirmed with these values (or cancelled).
    void AnswerInput(bool confirmed, const QStringList& values = {});
    // The next file dialog picks these files (or is cancelled).
    void AnswerFiles(bool confirmed, const QStringList& files = {});
    // Decides every request when set (the queue is not used then).
    std::function<TDialogAnswer(const TDialogRequest&)> Answerer;

    // Everything asked, in order.
    const std::vector<TDialogRequest>& Requests() const { return FRequests; }
    // The texts shown (message text or prompt caption), in order.
    QStringList Texts() const;
    void Clear();

    // Without a queued answer: a message is acknowledged, a message dialog
    // takes its default button (else its first), a task dialog its first
    // custom button, input and files are cancelled.
    TDialogAnswer Ask(const TDialogRequest& request) override;

private:
    std::vector<TDialogRequest> FRequests;
    std::deque<TDialogAnswer> FAnswers;
    TDialogProvider* FPrevious;
};

} // namespace kv
