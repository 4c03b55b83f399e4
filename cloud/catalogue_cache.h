#pragma once
// The member lists as the project list shows them: from the cloud when it
// answers, and then kept in the offline cache for the user; otherwise from
// the cached copy. Only lists the cloud delivered whole replace the copy:
// an offline probe, a failure reply, an error of the transport or a reply
// that cannot be read leaves the cache as it was and shows what it holds.

#include "cloud/catalogue.h"

namespace kv {

struct TMemberCatalogue {
    TFirmInfoList Firms;
    TProjectInfoList Projects;
    // The lists came from the cache (offline, or the cloud failed).
    bool FromCache = false;
};

// AOnline: the caller's decision that the cloud is reachable. The cache
// rows are keyed by AUserName. A user without a cached copy gets empty
// lists, as does a copy that cannot be read (which stays as it is).
TMemberCatalogue LoadMemberCatalogue(const QString& AUserName, bool AOnline);

} // namespace kv
