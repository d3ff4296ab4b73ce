/*
 * Defines the logging categories and the function that writes to them. Their threshold is warning
 * level while Trace writes at debug level, so traces stay silent until logging rules enable them.
 */
#include "platform/Logging.h"

// Diagnostics are off unless asked for: they are step-by-step traces, not user messages.
Q_LOGGING_CATEGORY(lcPlatform, "vistrel.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcModel, "vistrel.model", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLinks, "vistrel.links", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDisplay, "vistrel.display", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWorkspace, "vistrel.workspace", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCharts, "vistrel.charts", QtWarningMsg)
Q_LOGGING_CATEGORY(lcVisuals, "vistrel.visuals", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "vistrel.app", QtWarningMsg)

namespace vx {

void Trace(const QLoggingCategory& (*categoryOf)(), const QString& text)
{
    const QLoggingCategory& category = categoryOf();
    if (!category.isDebugEnabled())
        return;
    QString line = text;
    // Works on a copy and drops every trailing line feed: "a\n\n" becomes "a", while inner ones
    // stay.
    while (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << line;
}

} // namespace vx
