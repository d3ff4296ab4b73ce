#pragma once
// The scaled floor map of a pallet portal: fixed posts and locations in
// millimetres, a metre grid, a tag registry with its palette and the tag
// list's scroller. Its layout only computes rectangles and scales; nothing
// draws it. Only a few settings, the view origin and the view width are stored.

#include "charts/ChartHelper.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"
#include "visuals/ScaledFamily.h"

#include <QString>

class CArchive;

struct ScaledMapMarker
{
    qint32 x = 0;
    qint32 y = 0;
    QString m_strLabel;
    quint32 m_aRunWords[2] = {};
    qint32 m_nReserved = 0;
};

struct ScaledGridLine
{
    POINT m_ptFrom;        // world millimetres
    POINT m_ptFromView;    // run-time
    qint32 m_aPadFrom[2] = {};
    POINT m_ptTo;
    POINT m_ptToView;
    qint32 m_aPadTo[2] = {};
    QString m_strLabel;
};

struct ScaledTagColour
{
    COLORREF m_crColour = 0;
    QString m_strLabel;
    quint8 m_bFlag = 0;
    COLORREF m_crCopy = 0;
};

// A pen as model data: nothing draws with it.
struct ScaledPen
{
    bool m_bSolid = true;
    qint32 m_nWidth = 1;
    COLORREF m_crColour = 0;
};

class ScaledTagRegistry
{
public:
    static constexpr int kPaletteSize = 100;

    // Draws the palette from the program's random generator, two draws per entry.
    ScaledTagRegistry();
    ~ScaledTagRegistry();
    ScaledTagRegistry(const ScaledTagRegistry&) = delete;
    ScaledTagRegistry& operator=(const ScaledTagRegistry&) = delete;

    // Deletes the tag records, frees the reference lists and clears the run-time words.
    void Clear();

    CNodeList m_lstTags;   // CScaledMapEPC, owned
    CNodeList m_lstRefA;   // references
    CNodeList m_lstRefB;   // references
    RECT m_rcPanel;
    float m_fScaleX = 0.0f;
    float m_fScaleY = 0.0f;
    ScaledPen m_penTag{true, 2, vx::Rgb(204, 0, 0)};
    ScaledTagColour m_aPalette[kPaletteSize];
    qint32 m_szFloor[2] = {310904, 100416};   // floor extent, millimetres
    quint32 m_aRunWords[2] = {};
};

class ScaledListScroller
{
public:
    // Puts the track over the right edge of the list and updates. Returns 0.
    int Layout(const RECT& list, int count, int rowHeight, int ignored, int width);
    // Visible rows and thumb for count items; an empty list keeps the thumb. Returns 0.
    int Update(int count, int rowHeight);

    RECT m_rcTrack;
    RECT m_rcThumb;
    qint32 m_nCount = 0;
    qint32 m_nVisible = 0;
    qint32 m_nRowHeight = 0;
    qint32 m_nFirst = 0;
};

class CScaledMap : public CNode, public CChartHelper
{
public:
    static constexpr int kPosts = 6;
    static constexpr int kLocations = 9;
    static constexpr int kGridH = 11;
    static constexpr int kGridV = 10;
    static constexpr int kSettings = 16;
    static constexpr int kCaptionHeight = 16;
    static constexpr int kListRowHeight = 16;
    static constexpr int kTrackWidth = 10;

    CScaledMap();
    ~CScaledMap() override;

    // Lays the map, the tag panel and the tag list out in the host chart's plot
    // rectangle (whose left edge it sets to 12); the argument is not used. Without
    // a host chart there is nothing to lay out in, and nothing changes.
    void Layout(const RECT& rc);
    void LayoutIn(const RECT& bitmap) override { Layout(bitmap); }

    void Serialize(CArchive& ar);

    ScaledMapMarker m_aPosts[kPosts];
    ScaledMapMarker m_aLocations[kLocations];
    ScaledGridLine m_aGridH[kGridH];
    ScaledGridLine m_aGridV[kGridV];
    RECT m_rcMap;
    RECT m_rcMapCaption;
    RECT m_rcTagPanel;
    RECT m_rcPanelCaption;
    RECT m_rcTagList;
    RECT m_rcListCaption;
    ScaledTagRegistry m_Tags;
    POINT m_ptViewOrigin{240000, 50000};
    float m_fMmPerPixel = 1.0f;
    float m_fViewWidth = 70000.0f;
    float m_fViewHeight = 1.0f;
    POINT m_aExtraPoints[3] = {{283975, 38169}, {296627, 46089}, {296259, 36760}};
    qint32 m_nSetting1 = 0;
    qint32 m_nSetting2 = 0;
    qint32 m_nSetting3 = 0;
    qint32 m_aSettingA[kSettings] = {};
    qint32 m_aSettingB[kSettings] = {};
    ScaledListScroller m_Scroller;
};
