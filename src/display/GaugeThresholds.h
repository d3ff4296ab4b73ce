#pragma once
// The bands of a ranged-value window: ascending thresholds, the segments
// between them and one named, coloured range per segment.

#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QString>

class CArchive;
class CThresholdSegment;
class CUDPGauge;

class CThreshold : public CNode
{
public:
    double m_dValue = 0.0;
    CThresholdSegment* m_pSegmentBelow = nullptr;
    CThresholdSegment* m_pSegmentAbove = nullptr;
    qint32 m_nPreviewX = 0;
};

class CThresholdSegment : public CNode
{
public:
    CThreshold* m_pLower = nullptr;   // none for the first segment
    CThreshold* m_pUpper = nullptr;   // none for the last
    qint32 m_nIndex = 0;
    QString m_strText;
    RECT m_rcPreview;
    COLORREF m_crColor = 0;
    qint32 m_nReserved1 = 0;
    qint32 m_nReserved2 = 0;
};

class CRange : public CNode
{
public:
    QString m_strName;
    double m_dLower = 0.0;
    double m_dUpper = 0.0;
    COLORREF m_crColor = 0xFFFFFF;
    qint32 m_crText = 0;      // text colour when the band colours the background
    qint32 m_nReserved = 0;
    bool m_bNoLowerBound = false;
    bool m_bNoUpperBound = false;
    bool m_bSelected = false;
};

class CGaugeThreshold : public CNode
{
public:
    // Bound on the thresholds and the ranges a record may hold.
    static constexpr qint32 kMaxEntries = 1000;
    static constexpr COLORREF kColorA = 0xDEC4B0;
    static constexpr COLORREF kColorB = 0xF4D5C2;

    CGaugeThreshold() = default;
    ~CGaugeThreshold() override;
    CGaugeThreshold(const CGaugeThreshold&) = delete;
    CGaugeThreshold& operator=(const CGaugeThreshold&) = delete;

    // One threshold at 0 with a new id, its two segments and white ranges.
    void Reset();
    void Sort();
    void BuildSegments();
    void BuildRanges();
    void AlternateColors();
    void CopyFrom(const CGaugeThreshold* other);
    void Clear();
    // Appends a threshold with a new id; the caller sorts.
    CThreshold* AddThreshold(double value);

    CRange* FindRangeForValue(double value) const;
    CThresholdSegment* HitTestSegment(qint32 x, qint32 y) const;
    void SelectRange(CRange* range, bool selected, bool clearOthers);
    void LayoutPreview(const RECT& rc);
    double FirstValue() const;
    double LastValue() const;

    void Serialize(CArchive& ar);

    CNodeList m_thresholds;   // CThreshold, owned, ascending
    CNodeList m_segments;     // CThresholdSegment, owned, rebuilt from the thresholds
    CNodeList m_ranges;       // CRange, owned, one per segment
    qint32 m_nOutlineWidth = 1;
    bool m_bShowActualValue = false;
    bool m_bColorText = true;
    CUDPGauge* m_pOwner = nullptr;
};
