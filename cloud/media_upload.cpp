/*
 * Saves a bitmap as a temporary JPEG, posts it to the media host and cuts the stored name out of
 * the reply. MediaUploadAddress supplies the address from the settings, the session and the
 * current firm and project, and TTemporaryFile ties the file's life to the scope of the upload.
 */
#include "cloud/media_upload.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_statements.h"
#include "environment/application_object.h"
#include "platform/net/http_client.h"
#include "platform/net/secure_address.h"
#include "platform/ui/bitmap.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUuid>

namespace kv {

namespace {

// The application's base path comes first, then ProjectsPath; if both are empty the result is the
// relative "Temporary/".
QString TemporaryFolder() {
    QString base = AppObject() ? AppObject()->FAppBasePath : QString();
    if (base.isEmpty()) base = ProjectsPath();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + QStringLiteral("Temporary/");
}

// Deletes the file when the upload ends, however it ends.
struct TTemporaryFile {
    QString Path;
    ~TTemporaryFile() {
        if (!Path.isEmpty()) QFile::remove(Path);
    }
};

} // namespace

QString MediaUploadAddress(const QString& ASuffix) {
    QString base = CloudSettings().MediaBaseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    QString session = AuthService().GetSessionGUIDWithoutTrnk();
    // Quote marks left in the session text would become part of the address.
    session.remove(QLatin1Char('\''));
    // Session S, token T, firm F, project J and no suffix give
    // "/upload/S;T;P;;;KAVRENA.TH:1.F,2.J,3." after the base.
    return base + QStringLiteral("/upload/") + session + QLatin1Char(';') + AuthService().GetToken() +
           QStringLiteral(";P;;;KAVRENA.TH:1.") + CurrentFirmGuid() + QStringLiteral(",2.") + CurrentProjectGuid() +
           QStringLiteral(",3.") + ASuffix;
}

QString UploadBitmap(const TBitmap* ABitmap, const QString& ATemporaryFolder, const QString& ASuffix) {
    if (!ABitmap) return QString();
    QString folder = ATemporaryFolder.isEmpty() ? TemporaryFolder() : ATemporaryFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    QDir().mkpath(folder);
    TTemporaryFile file;
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).left(7);
    // The path is set before saving, so a save that throws part-way still has its file removed.
    file.Path = folder + name + QStringLiteral(".jpg");
    ABitmap->SaveToFile(file.Path);

    const QString address = MediaUploadAddress(ASuffix);
    const QUrl url(address);
    // This test has to stay ahead of Post, since the address itself carries the token.
    if (!IsHttpsOrLoopback(address))
        throw ECloudUploadError(QStringLiteral("The media host is not reached over https: ") + url.host());
    TMultipartFormData form;
    form.AddFile(QStringLiteral("upload"), file.Path, "image/jpeg");
    THTTPResponse reply;
    try {
        // The client's redirect rule keeps the token on the media host.
        THTTPClient http;
        reply = http.Post(address, form);
    } catch (const ENetHTTPClientException& e) {
        // The transport's message names the address, and so the token.
        throw ECloudUploadError(QStringLiteral("Upload to %1 failed%2")
                                    .arg(url.host(), e.TimedOut() ? QStringLiteral(" (time-out)") : QString()));
    }
    // A refused upload raises nothing: the caller gets the same empty text as for a null bitmap.
    if (reply.StatusCode < 200 || reply.StatusCode > 299) return QString();
    const QString text = reply.ContentAsString();
    // "a.jpg;1;x" gives "a.jpg"; a reply without ";1" is returned whole.
    const qsizetype cut = text.indexOf(QStringLiteral(";1"));
    return cut < 0 ? text : text.left(cut);
}

} // namespace kv
