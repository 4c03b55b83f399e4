#pragma once
// Whether a reply of the query service reports success. A failure reply is
// a list whose first record carries a Result_ID of 0 or less (beside any
// message fields):
//
//   [{"Result_ID":0,"Result_Message":"not a member of this project"}]
//
// The test is structural: the first record is found by unwrapping the list
// (also a list wrapped once more, as the parameter text is), and only a
// Result_ID member of that record counts, its name in any letter case. A
// record that merely mentions "Result_ID" in a value, such as a parameter
// holding a script, is no failure.

#include <QString>

namespace kv {

// True for a reply that is not a failure reply. A failure is traced as
// "ERROR -> " + reply. A Result_ID that is no whole number, and a reply that
// names Result_ID but is not JSON, raise ECloudReplyError.
bool IsQueryResultOk(const QString& AReply);

} // namespace kv
