#pragma once
// A chart's subscriptions, made the same way after a load, a paste, a placement from
// the gallery and a properties OK: every subscription of the chart goes, then the
// chart subscribes to each element its kind listens to (CChart::Bindings), the channel
// riding with each value, and is told what each binding found.

#include <QString>
#include <QtGlobal>

class CChart;
class CDataSourceBase;
class CMainFrameCore;
class CUDPSourceSensorItem;

// The template a stored reference names in a source: by external id when the source
// keys its rows by number (a key of 0 names nothing), else by ID text (empty: nothing).
CUDPSourceSensorItem* FindTemplateByKeyOrName(const CDataSourceBase* source, qint32 key, const QString& name);

// Binds the chart to what it listens to; takes the model lock.
void BindChart(CMainFrameCore& core, CChart& chart);
