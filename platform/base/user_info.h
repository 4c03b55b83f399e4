#pragma once
// The user record: the signed-in user, also the remembered account, and the
// JSON text in which the offline cache keeps that account:
//
//   {"UserGUID":"...","UserName":"...","UserPassword":"...",
//    "UserDisplayName":"...","AutoLoginEnabled":1}
//
// compact, members in this order, every character below 32 or above 127 as
// a \u escape. The password member holds the password protected with the
// user's key (secret_protector.h), never the clear text.

#include <QString>
#include <cstdint>

namespace kv {

struct TUserInfo {
    bool IsLoggedIn = false;
    std::int32_t AutoLoginEnabled = 0; // 1: the user chose to be remembered
    QString UserGUID;
    QString UserName;
    QString UserPassword; // only for the silent sign-in again
    QString UserDisplayName;
};

// The process's user record.
TUserInfo& UserInfo();

// Not signed in, not remembered, the four texts empty.
void ResetUserInfo();
// The remembered-account JSON of the user record. The password is written
// only when AutoLoginEnabled is set (the user asked to be remembered); when
// it cannot be protected it is left out (written empty) and the failure
// logged.
QString UserInfoToJson();
// Fills the record, all but IsLoggedIn, from a remembered-account JSON. A
// password not in the protected form is one stored before it existed and is
// taken as it stands. Raises EJSONException when the text is not a JSON
// object or a member is missing or of the wrong kind; the members read
// before keep their new values.
void UserInfoFromJson(const QString& Text);

} // namespace kv
