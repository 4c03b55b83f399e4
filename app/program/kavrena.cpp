// The client's program entry: the application, the main form, the loop.
#include "app/main_form.h"
#include "cloud/cloud_context.h"
#include "cloud/login_descriptor.h"
#include "platform/ui/application.h"
#include "platform/ui/web_view_setup.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Settings Qt reads only while its application is being made.
    kv::PrepareWebViews();
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavrena"));
    // The cloud library's settings, session, trace and cache, owned here for
    // the life of the program.
    kv::TCloudContext cloud;
    const kv::TCloudContextScope installed(cloud);
    kv::Application()->Initialize();
    kv::SetLoginEditionId(1);
    kv::Application()->CreateForm<kv::TFrmMain>();
    kv::Application()->Run();
    return 0;
}
