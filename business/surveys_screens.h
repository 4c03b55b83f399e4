#pragma once
// The client's start-up installs the survey answering screen as the
// environment's screen hook, which scripts (Kavrena.CallPollQuizAnswers)
// and the list screens open it through, and the report screen behind the
// profile panel's reports entry.

namespace kv {

void InstallSurveyScreens();

} // namespace kv
