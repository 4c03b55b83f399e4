#pragma once
// Sending a picture to the media host: UploadBitmap saves it as a JPEG in a
// temporary folder (AppBasePath + "Temporary/" unless the caller names one;
// made when missing), posts it as the form part "upload" and answers the
// name under which the host stored it (the reply up to its first ";1"), or
// an empty text for a status outside 200..299. The temporary file is
// deleted on every path.
//
// The address holds the session and the bearer token (the host's
// contract), so it is used over https only (a loopback host excepted),
// follows a redirect only to the same origin (the HTTP client's rule, which
// also keeps the body from any other origin), and is never written
// to a log or an error text: a transport failure raises ECloudUploadError
// naming the host alone.

#include "platform/rtl/exceptions.h"

#include <QString>

namespace kv {

class TBitmap;

KV_EXCEPTION_CLASS(ECloudUploadError, Exception, "Upload failed")

// The media host's upload address for the signed-in session and the current
// firm and project; ASuffix follows the final "3." (empty for pictures).
QString MediaUploadAddress(const QString& ASuffix = QString());
// ASuffix as for MediaUploadAddress.
QString UploadBitmap(const TBitmap* ABitmap, const QString& ATemporaryFolder = QString(),
                     const QString& ASuffix = QString());

} // namespace kv
