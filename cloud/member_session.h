#pragma once
// Whether the cloud still accepts the signed-in member's session. When it
// does not, the client signs in again without asking, with the remembered
// name and password digest of the user record (never the clear password:
// the digest goes on as it is). Offline the cached session counts as
// usable and nothing is sent.
//
// A failure that says nothing about the session (no connection, a time-out,
// a server error) is no refusal: the session stays, cached and installed,
// and the user is told the service cannot be reached, so that a user who
// then goes offline can still start. The whole check ends within the
// settings' SessionCheckDeadline, however slowly the service answers; a
// check that waited out that deadline stands for the same session's
// checks of the next two deadlines (the start-up's check and the opening
// it leads to wait out one deadline, not two).

namespace kv {

enum class TMemberSessionVerdict {
    Accepted,    // accepted, renewed by the second sign-in, or offline
    Refused,     // refused and not renewed, or a reply without a verdict
    Unreachable, // the check or the second sign-in met a transient failure
};

TMemberSessionVerdict CheckMemberSessionVerdict();

// True unless the session was refused (see above).
bool CheckMemberSession();

} // namespace kv
