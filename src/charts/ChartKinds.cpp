/*
 * Collects the kind entries defined across the helper sources into one table and finds a kind in
 * it by a linear search.
 */
#include "charts/ChartKinds.h"

// Each kind defines its entry beside its helper class.
extern const ChartKindEntry kHistogramKind;
extern const ChartKindEntry kStretchColBarKind;
extern const ChartKindEntry kCustomGaugeKind;
extern const ChartKindEntry kDataAnalyzerKind;
extern const ChartKindEntry kConditionKind;
extern const ChartKindEntry kMapKind;
extern const ChartKindEntry kIMUGesturesKind;
extern const ChartKindEntry kIMUKind;
extern const ChartKindEntry kThermalKind;
extern const ChartKindEntry kCSVTimelineKind;

const std::vector<const ChartKindEntry*>& ChartKindEntries()
{
    // Filled on the first call and kept; it holds only addresses, so building it reads nothing
    // from the entries themselves.
    static const std::vector<const ChartKindEntry*> entries = {
        &kHistogramKind,
        &kStretchColBarKind,
        &kCustomGaugeKind,
        &kDataAnalyzerKind,
        &kConditionKind,
        &kMapKind,
        &kIMUGesturesKind,
        &kIMUKind,
        &kThermalKind,
        &kCSVTimelineKind,
    };
    return entries;
}

const ChartKindEntry* FindChartKind(qint32 kind)
{
    // The first match wins: a second entry with the same kind would be listed but never found
    // here.
    for (const ChartKindEntry* entry : ChartKindEntries())
        if (entry->kind == kind)
            return entry;
    return nullptr;
}
