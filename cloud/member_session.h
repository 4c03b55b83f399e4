#pragma once
// Whether the cloud still accepts the signed-in member's session. When it
// does not, the client signs in again without asking, with the remembered
// name and password digest of the user record (never the clear password:
// the digest goes on as it is). Offline the cached session counts as
// usable and nothing is sent.

namespace kv {

// True when the session is usable (offline, accepted, or renewed by the
// second sign-in); false for a refused session that could not be renewed
// and for any failure on the way (no reply, no RESULT_ID, an error).
bool CheckMemberSession();

} // namespace kv
