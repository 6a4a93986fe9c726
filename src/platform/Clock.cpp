/*
 * Returns the fixed time while one is set, otherwise the system's current local time.
 */
#include "platform/Clock.h"

namespace {
QDateTime fixedTime;
}

namespace Clock {
QDateTime now() { return fixedTime.isValid() ? fixedTime : QDateTime::currentDateTime(); }
void setFixed(const QDateTime& when) { fixedTime = when; }
void reset() { fixedTime = QDateTime(); }
} // namespace Clock
