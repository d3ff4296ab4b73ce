#pragma once
// What happens after a properties dialog was confirmed: the element takes the
// confirmed settings and is subscribed again, by every source kind, to what the
// dialog chose. Receiver threads distribute values to the same templates, so each
// step runs under the model lock: a distribution pass sees the element either
// with its old subscriptions or with its new ones, never half-way.

#include "platform/Color.h"

#include <QString>
#include <vector>

class CChart;
class CChartHistogram;
class CChartStretchColBar;
class CDataSourceVL;
class ChartTrace;
class CGaugeProperties;
class CGaugeThreshold;
class CMainFrameCore;
class CNode;
class COutputWindow;
class CSubscriber;
class CUDPGauge;

namespace props {

// A picture file as the image dialogs hand it over.
struct PictureChoice
{
    QString path;
    QString name;        // file name
    QString extension;   // without the dot
    bool exists = false;
};

// The sensor binding of a switch, filled from the window and taken back after OK.
struct SensorBinding
{
    qint32 sourceId = 0;
    qint32 sensorExtId = 0;
    qint32 sensorId = 0;
    qint32 element = 0;
    QString sensorText;
};

// The template with `sensorId` of the source with `sourceId` subscribes the
// consumer (binding it) with the element; the subscriber carries `value` as its
// channel. WM_SENSOR_ACTIVITY is posted when it subscribed. Null when the source
// or template is gone.
CSubscriber* SubscribeConsumer(CMainFrameCore& core, CNode* consumer, qint32 category, qint32 sourceId,
                               qint32 sensorId, qint32 element, qint32 value = 0);

// Input windows: the old subscriptions go first, then the settings come back (so
// the binding they carry survives), then the window subscribes again.
void ApplyInputWindow(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// Ranged value: also the thresholds and the transparent flag; the range follows the
// first and last threshold (equal ones are widened by 0.01 each way).
void ApplyRangedWindow(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings,
                       const CGaugeThreshold& thresholds, bool transparent);
// Pitch/roll: pitch template with value 0, roll with 1; an extended one also its
// heading, speed and altitude bindings (values 2, 3, 4) in the same source.
void ApplyPitchRoll(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// 3-D orientation: bindings 0, 1, 2 with values 0, 1, 2; a binding whose template is
// gone is cleared.
void ApplyOrientation(CMainFrameCore& core, CUDPGauge& window, CGaugeProperties& settings);
// After any input-window dialog: companion links renewed, selection cleared.
void AfterInputWindow(CMainFrameCore& core);

// Output windows: the copy's settings come back and the target with the copy's
// id binds the window.
void ApplyOutputWindow(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy);
// A switch: as ApplyOutputWindow, and the sensor binding taken and subscribed (any
// source kind); the pending masks of its two slots' commands are reset.
void ApplySwitch(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy, const SensorBinding& sensor);
// An image button: as ApplyOutputWindow; the up face loads and, when it did, the
// window takes its size and the down face loads.
void ApplyImageButton(CMainFrameCore& core, COutputWindow& window, COutputWindow& copy, const PictureChoice& up,
                      const PictureChoice& down);
// After any output-window dialog: companion output links renewed.
void AfterOutputWindow(CMainFrameCore& core);

// One trace as the line, column and bar chart dialog leaves it: the trace it edits
// (null for one added) and what it is bound to and shows.
struct ChartTraceChoice
{
    ChartTrace* trace = nullptr;
    qint32 sourceId = 0;
    qint32 sensorId = 0;
    qint32 externalId = 0;
    qint32 element = 0;
    QString name;     // the sensor's
    QString legend;   // the element's
    bool inLegend = false;
    COLORREF colour = 0;
    qint32 companionId = 0;
    CDataSourceVL* entry = nullptr;
};

// The chart's settings as that dialog leaves them; the traces in list order.
struct ChartChoice
{
    QString title;
    bool timeLabels = true;
    bool yLabels = true;
    double minimum = 0.0;
    double maximum = 100.0;
    double majorStep = 10.0;
    double minorStep = 5.0;
    std::vector<ChartTraceChoice> traces;
};

// A line, column or bar chart takes the dialog's settings and traces: traces left
// out are deleted, edited ones re-pointed (emptied when their element changed),
// new ones made (10,000 samples on a line chart, else 100); then every data trace
// is subscribed to its own element, and nothing else of the chart stays subscribed.
void ApplyChart(CMainFrameCore& core, CChart& chart, const ChartChoice& choice);
// After a chart's dialog set what the chart listens to: its old subscriptions go and
// it subscribes to what its kind now names (BindChart).
void ApplyChartBindings(CMainFrameCore& core, CChart& chart);

// The end step of every properties dialog, confirmed or not: active commands and
// data elements recounted; for an element, the system tree rebuilt and the
// document marked modified.
void FinishProperties(CMainFrameCore& core, bool forElement);

} // namespace props
