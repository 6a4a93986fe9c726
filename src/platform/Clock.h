#pragma once

#include <QDateTime>

// The current date and time. Tests fix it so that default years and time stamps are predictable.
namespace Clock {
QDateTime now();
void setFixed(const QDateTime& when);
void reset();
} // namespace Clock
