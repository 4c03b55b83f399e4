#pragma once
// What the cloud library does with the selected-record context
// (environment/selected_info.h): the list screens fill it, the opening of a
// project empties it, and the record writers splice its GUIDs into the
// JSON of a thread record.

#include "environment/selected_info.h"

#include <QString>

namespace kv {

// The kind's GUID, name and code fields (TFormTemplate values; kinds 0, 6
// and 12 have none and change nothing).
void SetSelectedRecord(TPSelectedInfo& AInfo, int AFormTemplate, const QString& AGUID, const QString& AName,
                       const QString& ACode);
// Empties all 39 fields.
void ClearSelectedRecord(TPSelectedInfo& AInfo);
// The thread's link members, without braces and without a leading comma:
//   "Thread_Customer_GUID":"...","Thread_Employee_GUID":"...",...
// eleven members in a fixed order, each GUID as a JSON string (escaped:
// scripts can write the fields).
QString SelectedInfoToThreadJson(const TPSelectedInfo& AInfo);

} // namespace kv
