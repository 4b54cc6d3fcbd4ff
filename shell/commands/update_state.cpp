/*
 * Keeps the set of windows that reported being in a class, and after each change republishes "set
 * non-empty" into an atomic, so readers never take the mutex.
 */
#include "shell/commands/update_state.h"

#include <QMutexLocker>

namespace vl::shell {

void KhoCapNhat::setInRoom(const QString& windowLabel, bool inRoom) {
    QMutexLocker lock(&mutex_);
    // Adding twice or removing an absent window leaves the set as it was, so repeated reports are
    // harmless.
    if (inRoom)
        windows_.insert(windowLabel);
    else
        windows_.remove(windowLabel);
    recompute();
}

void KhoCapNhat::forgetWindow(const QString& windowLabel) {
    QMutexLocker lock(&mutex_);
    windows_.remove(windowLabel);
    recompute();
}

// Called with `mutex_` held, so the published value always matches the set.
void KhoCapNhat::recompute() { inRoom_.store(!windows_.isEmpty()); }

} // namespace vl::shell
