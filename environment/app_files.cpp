// The application object's file services: the project's assets (through
// the cloud library's downloader), emptying the project's files folder,
// saving the project parameters, a file from Base64 and deleting a file.

#include "environment/application_object.h"
#include "environment/folder_clearing.h"
#include "environment/script_cloud.h"
#include "environment/script_paths.h"
#include "platform/rtl/base64.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/dialog_helpers.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// The downloader comes with the project (LoadByProject).
void RequireProjectDownloader(const TKvaApp& app) {
    if (!app.Downloader) throw Exception(QStringLiteral("No project is loaded"));
}

} // namespace

std::vector<QString> TKvaApp::GetAssets() {
    RequireProjectDownloader(*this);
    const QStringList paths = ScriptCloud().ListAssets();
    return {paths.begin(), paths.end()};
}

QString TKvaApp::AddAsset(const QString& APath, const QString& AFileName) {
    RequireProjectDownloader(*this);
    return ScriptCloud().LoadAsset(APath, AFileName);
}

void TKvaApp::ClearTemporary() {
    ClearFolderContents(FAppFilesPath, ProjectsPath());
}

void TKvaApp::SaveAsProject(const QString& AFileName) {
    SaveTextFile(ScriptPath(AFileName), Global_ProjectParamJSON);
}

void TKvaApp::Base64ToFile(const QString& AFileName, const QString& ABase64) {
    TFileStream file(ScriptPath(AFileName), fmCreate);
    const QByteArray bytes = DecodeBase64(ABase64);
    file.WriteBuffer(bytes.constData(), bytes.size());
}

bool TKvaApp::DeleteFileFromPath(const QString& AFilePath) {
    namespace fs = std::filesystem;
    const fs::path path(QFile::encodeName(ScriptPath(AFilePath)).toStdString());
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status) || fs::is_directory(status)) return false;
    return fs::remove(path, error) && !error;
}

} // namespace kv
