#pragma once
// The chart kinds that keep a helper object, one entry each: how the helper is
// made, how its record is read and written after the chart's traces, how one
// chart's helper is copied into another, and the palette label of the kinds the
// component catalogue does not list. Loading, saving, the clipboard, the custom
// gallery and the palettes find a kind here, so a new kind is one entry in the
// table of ChartKinds.cpp (its functions live beside its helper class).
//
// Drawing and mouse handling are the helper's own virtual functions (ChartHelper.h),
// and property dialogs are dispatched by kind in the workspace.

#include <QtGlobal>
#include <vector>

class CArchive;
class CChart;
class CChartHelper;

struct ChartKindEntry
{
    qint32 kind = 0;
    // The "Sensor Components" palette label for a kind the catalogue does not list,
    // or null.
    const char* paletteLabel = nullptr;
    // Whether charts of this kind are stored in projects and gallery files by this
    // version; a kind that is not cannot be saved yet, and its palette entry shows
    // disabled.
    bool stored = false;
    // A new helper with its defaults, not yet given to the chart; null: the kind
    // loads without a helper.
    CChartHelper* (*create)(CChart& chart) = nullptr;
    // The helper's record, read or written by ar.IsStoring(); the helper is the
    // chart's own. Null: the kind has no helper record.
    void (*serialize)(CChart& chart, CChartHelper& helper, CArchive& ar) = nullptr;
    // The helper step of CChart::CopySettings: the destination receives the source's
    // helper. False ends the copy there (no layout, no render).
    bool (*copy)(CChart& destination, const CChart& source) = nullptr;
    // The palette picture (image index) of a kind with a palette label.
    qint32 paletteImage = 0;
};

// The entry of a kind, or null (line, column and bar charts have none).
const ChartKindEntry* FindChartKind(qint32 kind);
// Every entry, in palette order.
const std::vector<const ChartKindEntry*>& ChartKindEntries();
