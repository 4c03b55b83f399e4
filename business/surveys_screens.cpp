#include "business/surveys_screens.h"

#include "business/pollquiz_answers_form.h"
#include "business/report_form.h"
#include "cloud/forms/profile_frame.h"
#include "environment/app_screen_hooks.h"

namespace kv {

void InstallSurveyScreens() {
    AppScreenHooks().ShowPollquizAnswers = [](TComponent* OwnerForm, const QString& OnCompleted,
                                              const QString& OnCompleteError, const QString& OnHide) {
        ShowPollquizAnswers(OwnerForm, OnCompleted, OnCompleteError, OnHide);
    };
    ProfileReportScreen() = [] { ShowReportScreen(); };
}

} // namespace kv
