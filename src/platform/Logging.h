#pragma once
// One logging category per subsystem for the fixed diagnostic texts
// (enable with QT_LOGGING_RULES="vistrel.*.debug=true").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcModel)
Q_DECLARE_LOGGING_CATEGORY(lcLinks)
Q_DECLARE_LOGGING_CATEGORY(lcDisplay)
Q_DECLARE_LOGGING_CATEGORY(lcWorkspace)
Q_DECLARE_LOGGING_CATEGORY(lcCharts)
Q_DECLARE_LOGGING_CATEGORY(lcVisuals)
Q_DECLARE_LOGGING_CATEGORY(lcApp)

namespace vx {
// Writes a fixed diagnostic text (trailing line feeds are dropped) to a category.
void Trace(const QLoggingCategory& (*category)(), const QString& text);
} // namespace vx
