#pragma once
// The chart kinds that keep a helper object, one entry each: how a new chart of the
// kind is placed from the palette, how the helper is made, how its record is read
// and written after the chart's traces, how one chart's helper is copied into
// another, and the palette label of the kinds the component catalogue does not list.
// Loading, saving, the clipboard, the custom gallery and the palettes find a kind
// here, so a new kind is one entry in the table of ChartKinds.cpp (its functions live
// beside its helper class).
//
// What a chart of the kind does after that (what it listens to, what it does with a
// value, its layout, drawing, demo and mouse) is its helper's (ChartHelper.h); its
// properties dialog is the one table of the properties dispatch in the workspace.
// Kinds without an entry (line, column and bar charts, and kinds this version does
// not know) are plain charts: no helper, their traces drawn as the kind says.

#include "platform/Geometry.h"

#include <QtGlobal>
#include <vector>

class CArchive;
class CbvxlinkView;
class CChart;
class CChartHelper;
class CSystem;

// Where the palette drops a new chart.
struct ChartPlacement
{
    int x0 = 0;   // the drop point, the new chart's centre
    int y0 = 0;
    qint32 image = 0;   // the palette entry's image index (a kind's variants)
    CbvxlinkView* view = nullptr;
    CSystem* system = nullptr;

    RECT Centred(int w, int h) const { return RECT{x0 - w / 2, y0 - h / 2, x0 - w / 2 + w, y0 - h / 2 + h}; }
};

struct ChartKindEntry
{
    qint32 kind = 0;
    // The "Sensor Components" palette label for a kind the catalogue does not list,
    // or null.
    const char* paletteLabel = nullptr;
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
    // Sets a new chart up where the palette drops it: title, size, the helper with its
    // defaults, bound to the view (CChart::Create). Null: set up as a plain chart.
    void (*place)(CChart& chart, const ChartPlacement& at) = nullptr;
    // Whether the chart keeps demo traces beside its helper.
    bool demoTraces = true;
};

// The entry of a kind, or null (line, column and bar charts have none).
const ChartKindEntry* FindChartKind(qint32 kind);
// Every entry, in palette order.
const std::vector<const ChartKindEntry*>& ChartKindEntries();
