#pragma once
// Limits shared by the custom gauge's settings and its record.

#include <QtGlobal>

namespace vx::customgauge {

// More major or minor divisions than this cannot be told apart on any dial; a
// record with more is damaged.
constexpr qint32 kMaxDivisions = 1000;

} // namespace vx::customgauge
