#pragma once
// Where a list screen's selection leads: the screens that show a chosen
// record (the thread record form, the survey answers, the record detail)
// and the forms a pick goes back to. Each is one entry, so the screens are
// installed here as they are built and tests put recorders in their place.

#include "business/record_options.h"

#include <functional>

namespace kv {

class TCommonCustomForm;
class T_FrmBaseTemplateForm;

struct TListScreenRoutes {
    // The thread record form for the chosen record of the list.
    std::function<void(T_FrmBaseTemplateForm* AList)> ShowThreadForm;
    // The survey/exam answering screen (threads view and survey lists).
    std::function<void(T_FrmBaseTemplateForm* AList)> ShowPollquizAnswers;
    // A pick list's choice into the calling form (a thread form or a
    // record detail), which is shown again.
    std::function<void(T_FrmBaseTemplateForm* AList)> TransferGuideValues;
    // The record detail form for the list's EditGUIDFieldValue (empty: a new
    // record), or the user's own profile; AForm is the form it returns to.
    std::function<void(TCommonCustomForm* AForm, bool AMyProfile)> ShowTemplateDetail;
    // Drops the detail form, so that the next show builds it afresh.
    std::function<void()> ForgetTemplateDetail;
    // The quick add panel over a list of record option froAddNew.
    std::function<void(T_FrmBaseTemplateForm* AList, const TRecordOptions& AOptions)> ShowAddNewRecordPanel;
};

TListScreenRoutes& ListScreenRoutes();

} // namespace kv
