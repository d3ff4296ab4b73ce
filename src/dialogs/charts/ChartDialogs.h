#pragma once
// The property dialogs of the chart kinds; the view's properties dispatch
// (workspace/ViewProperties.cpp) calls these entries. Each dialog works on copies
// and writes nothing on Cancel; the entries apply what was confirmed, with the
// chart's subscriptions (document/PropertiesApply.h).

#include "document/PropertiesApply.h"

#include <QString>

class CChart;
class CMainFrameCore;
class QLineEdit;
class QWidget;

namespace chartdlg {

// The scale a chart dialog confirms: minimum below maximum, a positive major step
// and fewer than 50 divisions. The refusal's text, or an empty text when it is
// good.
QString CheckScale(double minimum, double maximum, double majorStep);

struct ScaleEntry
{
    double minimum = 0.0;
    double maximum = 0.0;
    double majorStep = 0.0;
    double minorStep = 0.0;
};
// The scale typed into a dialog's minimum, maximum, major and minor boxes. False,
// after telling the user why, when CheckScale refuses it.
bool ReadScale(const QLineEdit& minimum, const QLineEdit& maximum, const QLineEdit& major, const QLineEdit& minor,
               ScaleEntry& scale);

} // namespace chartdlg

// Line, column and bar charts: "Dynamic Chart Properties", with "Add Data Source"
// for each trace. True when confirmed (the chart then has the settings, traces and
// subscriptions chosen).
bool EditChartProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
// Histograms: "Histogram Properties". "Reset Data" empties the histogram at once.
bool EditHistogramProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
// Stretch column and bar charts: "Stretch Column-Bar Chart Properties".
bool EditStretchProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
// Data analyzers: a dialog with OK and Cancel only.
void ShowDataAnalysisProperties(QWidget* parent);
