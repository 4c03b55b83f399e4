/*
 * Links the deadlines of one thread into a chain through a thread-local pointer: construction
 * pushes, destruction restores the outer one, so objects must end in reverse order on the thread
 * that made them.
 */
#include "cloud/call_deadline.h"

#include <algorithm>

namespace kv {

namespace {

thread_local const TCloudCallDeadline* tInnermost = nullptr;

} // namespace

TCloudCallDeadline::TCloudCallDeadline(int AMilliseconds) : FBudget(std::max(0, AMilliseconds)), FOuter(tInnermost) {
    FClock.start();
    tInnermost = this;
}

TCloudCallDeadline::~TCloudCallDeadline() {
    tInnermost = FOuter;
}

qint64 TCloudCallDeadline::Left() const {
    return std::max<qint64>(0, FBudget - FClock.elapsed());
}

qint64 TCloudCallDeadline::Remaining() {
    qint64 left = -1;
    // The smallest remainder counts: 3000 ms left outside and 10000 inside give 3000.
    for (const TCloudCallDeadline* d = tInnermost; d; d = d->FOuter)
        left = left < 0 ? d->Left() : std::min(left, d->Left());
    return left;
}

} // namespace kv
