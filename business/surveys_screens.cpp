#include "business/surveys_screens.h"

#include "business/list_screen_routes.h"
#include "business/list_template_form.h"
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
    // A tapped survey or thread of a threads view opens for the list, with
    // no scripts of its own.
    ListScreenRoutes().ShowPollquizAnswers = [](T_FrmBaseTemplateForm* AList) {
        ShowPollquizAnswers(AList, QString(), QString(), QString());
    };
    ProfileReportScreen() = [] { ShowReportScreen(); };
}

} // namespace kv
