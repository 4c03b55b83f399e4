// The client's program entry: the application, the main form, the loop.
#include "app/main_form.h"
#include "cloud/login_descriptor.h"
#include "platform/ui/application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavrena"));
    kv::Application()->Initialize();
    kv::SetLoginEditionId(1);
    kv::Application()->CreateForm<kv::TFrmMain>();
    kv::Application()->Run();
    return 0;
}
