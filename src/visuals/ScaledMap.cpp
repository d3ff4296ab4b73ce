/*
 * Sets up the floor map's fixed posts, locations, grid and tag palette, lays out its panels and
 * stores its settings. Layout works from the host chart's plot rectangle: the map's rectangle
 * comes first, the tag panel and list are derived from it, and the scales follow from the finished
 * sizes. The scroller works out rows and thumb from its own track. Loading changes the view width
 * but not the scales, which stay as they are until the next Layout.
 */
#include "visuals/ScaledMap.h"

#include "charts/Chart.h"
#include "model/RecordLists.h"
#include "platform/Archive.h"
#include "platform/Random.h"

#include <algorithm>

namespace {

struct FixedMarker
{
    const char* label;
    qint32 x;
    qint32 y;
};

constexpr FixedMarker kPostTable[CScaledMap::kPosts] = {
    {"Post B3", 298275, 33356}, {"Post C3", 282950, 33356}, {"Post D3", 267625, 33356},
    {"Post B2", 298275, 18031}, {"Post C2", 282950, 18031}, {"Post D2", 267625, 18031},
};

constexpr FixedMarker kLocationTable[CScaledMap::kLocations] = {
    {"A-D3", 265614, 32669}, {"A-F3", 239639, 32669}, {"A-E4", 252240, 50558},
    {"A-C4", 278821, 50558}, {"A-E1", 252258, 456},   {"A-C1", 278257, 456},
    {"A-G1", 226026, 456},   {"A-H1", 199794, 456},   {"A-G5", 212377, 59657},
};

constexpr qint32 kGridRight = 309952;   // horizontal lines end here
constexpr qint32 kGridBottom = 100000;  // vertical lines end here
constexpr float kPanelWorldWidth = 120000.0f;
constexpr float kPanelRows = 30.0f;

void SetMarkers(ScaledMapMarker* markers, const FixedMarker* table, int count)
{
    for (int i = 0; i < count; ++i) {
        markers[i].x = table[i].x;
        markers[i].y = table[i].y;
        markers[i].m_strLabel = QString::fromLatin1(table[i].label);
    }
}

void SetGridLine(ScaledGridLine& line, POINT from, POINT to, int metres)
{
    line.m_ptFrom = from;
    line.m_ptTo = to;
    line.m_strLabel = QStringLiteral("%1 m").arg(metres);
}

// The strip of `height` pixels directly above a rectangle.
RECT StripAbove(const RECT& rc, int height) { return RECT{rc.left, rc.top - height, rc.right, rc.top}; }

} // namespace

ScaledTagRegistry::ScaledTagRegistry()
{
    // Blue, then red, from the program's generator: the same colours wherever the
    // generator starts from the same seed.
    for (int i = 0; i < kPaletteSize; ++i) {
        ScaledTagColour& c = m_aPalette[i];
        const int blue = vx::Rand() % 256;
        // Rises with the index: entry 10 gets 25 and entry 99 gets 247, so the mask cuts nothing
        // off.
        const int green = int(i * 2.5) & 0xFF;
        const int red = vx::Rand() % 256;
        c.m_crColour = vx::Rgb(red, green, blue);
        c.m_crCopy = c.m_crColour;
        c.m_strLabel = QString::number(i);
    }
}

ScaledTagRegistry::~ScaledTagRegistry() { Clear(); }

void ScaledTagRegistry::Clear()
{
    m_lstTags.DeleteAll();
    m_lstRefA.RemoveAll();
    m_lstRefB.RemoveAll();
    m_aRunWords[0] = m_aRunWords[1] = 0;
}

int ScaledListScroller::Layout(const RECT& list, int count, int rowHeight, int /*ignored*/, int width)
{
    // For a list ending at x = 400 and a width of 10, the track runs from 391 to 399 and the thumb
    // from 392 to 398.
    m_rcTrack = RECT{list.right - width + 1, list.top, list.right - 1, list.bottom - 2};
    m_rcThumb.left = m_rcTrack.left + 1;
    m_rcThumb.right = m_rcTrack.right - 1;
    return Update(count, rowHeight);
}

int ScaledListScroller::Update(int count, int rowHeight)
{
    m_nCount = count;
    m_nRowHeight = rowHeight;
    m_nVisible = 0;
    // no rows, or no row height to divide by: nothing fits and the thumb stays
    if (count <= 0 || rowHeight <= 0)
        return 0;
    const int trackHeight = m_rcTrack.Height();
    // A track of 158 pixels with 16-pixel rows fits 9; with 20 items and the first at 15, 5
    // remain.
    m_nVisible = std::min(trackHeight / rowHeight, count - m_nFirst);
    vx::PlaceScrollThumb(m_rcThumb, m_rcTrack, m_nFirst, m_nVisible, count);
    return 0;
}

CScaledMap::CScaledMap()
{
    SetMarkers(m_aPosts, kPostTable, kPosts);
    SetMarkers(m_aLocations, kLocationTable, kLocations);
    for (int k = 0; k < kGridH; ++k) {
        // The last line, k = 10, lies at y = 100000 with the label "100 m", where the vertical
        // lines end.
        const qint32 y = qint32(k * 10.0 * 1000.0);
        SetGridLine(m_aGridH[k], POINT{0, y}, POINT{kGridRight, y}, 10 * k);
    }
    // vertical labels count metres from x = 310000 towards smaller x
    for (int k = 0; k < kGridV; ++k) {
        const qint32 x = qint32((310.0 - 10 * k) * 1000.0);
        SetGridLine(m_aGridV[k], POINT{x, 0}, POINT{x, kGridBottom}, 10 * k);
    }
}

CScaledMap::~CScaledMap() = default;

void CScaledMap::Layout(const RECT& /*rc*/)
{
    if (!m_pChart)
        return;
    RECT& plot = m_pChart->m_rcPlot;
    plot.left = 12;

    m_rcMap = plot;
    // A plot from 12 to 1012 puts the map's left edge at 412, so the map gets three fifths of the
    // width and the tag panel ends at 400.
    m_rcMap.left = qint32(double(plot.right - plot.left) / 2.5 + plot.left);
    m_rcMapCaption = StripAbove(m_rcMap, kCaptionHeight);

    m_rcTagPanel = m_rcMap;
    m_rcTagPanel.left = plot.left;
    m_rcTagPanel.right = m_rcMap.left - 12;
    m_rcTagPanel.bottom = qint32(float(m_rcMap.Height()) / 3.0f + float(m_rcMap.top) + 12.0f);
    m_rcPanelCaption = StripAbove(m_rcTagPanel, kCaptionHeight);

    m_rcTagList = m_rcTagPanel;
    // The gap has to hold the list's 16-pixel caption: with a panel bottom of 312 the list starts
    // at 333, moves to 332 below and has its caption from 316 to 332.
    m_rcTagList.top = m_rcTagPanel.bottom + 21;
    m_rcTagList.bottom = m_rcMap.bottom;
    // Done before the list's top moves up by one, so the track starts one pixel below the final
    // top of the list.
    m_Scroller.Layout(m_rcTagList, m_Tags.m_lstTags.GetCount(), kListRowHeight, 0, kTrackWidth);
    m_rcTagList.top -= 1;
    m_rcListCaption = StripAbove(m_rcTagList, kCaptionHeight);

    // Needs the map's final width: 70000 mm over 600 pixels is about 116.7 mm per pixel. The same
    // scale gives the view height, so both axes agree.
    m_fMmPerPixel = m_fViewWidth / float(m_rcMap.Width());
    m_fViewHeight = float(m_rcMap.Height()) * m_fMmPerPixel;

    m_Tags.m_rcPanel = m_rcTagPanel;
    m_Tags.m_fScaleX = float(m_rcTagPanel.Width()) / kPanelWorldWidth;
    m_Tags.m_fScaleY = float(m_rcTagPanel.Height()) / kPanelRows;
}

void CScaledMap::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nSetting1 << m_nSetting2 << m_nSetting3;
        for (int k = 0; k < kSettings; ++k)
            ar << m_aSettingA[k] << m_aSettingB[k];
    } else {
        ar >> m_nSetting1 >> m_nSetting2 >> m_nSetting3;
        for (int k = 0; k < kSettings; ++k)
            ar >> m_aSettingA[k] >> m_aSettingB[k];
    }
    vx::SerializePoint(ar, m_ptViewOrigin);
    if (ar.IsStoring())
        ar << m_fViewWidth;
    else
        ar >> m_fViewWidth;
    // No member uses the tail here, so it is stored as zeros and skipped on loading.
    SerializeReservedTail(ar);
}
