#pragma once
// The client's start-up installs the survey answering screen as the
// environment's screen hook, which scripts open it through
// (Kavrena.CallPollQuizAnswers), and as the list screens' route for a
// tapped survey or threads-view record; and the report screen behind the
// profile panel's reports entry.

namespace kv {

void InstallSurveyScreens();

} // namespace kv
