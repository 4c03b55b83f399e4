#pragma once
// The two probes a cloud call asks before it is made. Neither raises: every
// failure answers false. Hosts, ports and time-outs are cloud settings.

namespace kv {

// A TCP connection to the internet probe host (port 80 by default), made
// and closed at once, within its time-out, the name lookup included.
bool IsInternetAvailable();
// GET of the account service's metadata document (<auth base>$model);
// reachable when any status from 200 to 499 answers. The whole probe takes
// at most its connection and response time-outs together, also when the
// service trickles its answer.
bool IsServiceReachable();

} // namespace kv
