#pragma once
// The overall deadline of a piece of work that makes several cloud calls
// (the member-session check: its query and its second sign-in). While a
// TCloudCallDeadline lives, every contract call made on its thread ends by
// that time, however slowly the service answers; a call that would start
// after it raises at once, as a call that timed out. Deadlines nest: the
// nearest one wins.
//
// Each call also has the deadline of its kind, from the settings
// (CloudContractClient): the account service's, the query service's, and
// the contract deadline that bounds all of them.

#include <QElapsedTimer>

namespace kv {

class TCloudCallDeadline {
public:
    explicit TCloudCallDeadline(int AMilliseconds);
    ~TCloudCallDeadline();
    TCloudCallDeadline(const TCloudCallDeadline&) = delete;
    TCloudCallDeadline& operator=(const TCloudCallDeadline&) = delete;

    // Milliseconds left of the nearest deadline on this thread (0 once it
    // has passed); -1 when there is none.
    static qint64 Remaining();

private:
    qint64 Left() const;

    QElapsedTimer FClock;
    qint64 FBudget;
    const TCloudCallDeadline* FOuter;
};

} // namespace kv
