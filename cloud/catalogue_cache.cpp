/*
 * Chooses between fresh and cached member lists, treating firms and projects as one unit: both
 * come from the cloud, or both from the cache.
 */
#include "cloud/catalogue_cache.h"

#include "cloud/offline_cache.h"
#include "platform/rtl/exceptions.h"
#include "platform/base/app_log.h"

namespace kv {

namespace {

// A cached list; empty when there is none or it cannot be read.
template <class List, class Parse> List CachedList(const QString& json, Parse parse) {
    // No cached text is an ordinary case and is not logged, unlike text that fails to parse.
    if (json.isEmpty()) return List();
    try {
        return parse(json);
    } catch (const Exception& e) {
        LogError(QStringLiteral("Catalogue"),
                 QStringLiteral("The cached list cannot be read: ") + e.Message());
        return List();
    }
}

} // namespace

TMemberCatalogue LoadMemberCatalogue(const QString& AUserName, bool AOnline) {
    TMemberCatalogue result;
    bool fetched = false;
    if (AOnline) {
        try {
            // Projects are not requested when the firms failed.
            fetched = FetchMemberFirms(result.Firms) && FetchMemberProjects(result.Projects);
        } catch (const Exception& e) {
            LogError(QStringLiteral("Catalogue"),
                     QStringLiteral("The member lists did not load: ") + e.Message());
        }
    }
    if (fetched) {
        // Saved only after both fetches succeeded, so the cached pair belongs together.
        TCacheLib::SaveFirms(AUserName, FirmListToJson(result.Firms));
        TCacheLib::SaveProjects(AUserName, ProjectListToJson(result.Projects));
        return result;
    }
    result.FromCache = true;
    // Overwrites both lists, including firms that were fetched before the projects failed.
    result.Firms = CachedList<TFirmInfoList>(TCacheLib::LoadFirms(AUserName), JsonToFirmList);
    result.Projects = CachedList<TProjectInfoList>(TCacheLib::LoadProjects(AUserName), JsonToProjectList);
    return result;
}

} // namespace kv
