#pragma once
// Dial ticks: one labelled major tick of a round dial (the custom gauge keeps one
// per major division), and the scale record that project files may name but
// nothing draws.
//
// Angles are screen degrees: 0 points right, 90 down (y grows downward).

#include "drawing/LogFontRecord.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QPen>
#include <QString>
#include <array>

class CArchive;
class QPainter;

class CChartMajorTick : public CNode
{
public:
    CChartMajorTick() = default;

    // Places the tick for the value on a dial whose minimum lies at startAngle and
    // whose range spans sweep degrees. A range of 0 puts every tick at the start.
    void Setup(double value, double minimum, double range, double startAngle, double sweep, double radius,
               qint32 centreX, qint32 centreY, qint32 length, float labelOffset, bool rotated, const QString& face,
               qint32 fontSize, bool bold, qint32 labelMode);
    void SetRadius(double radius, qint32 centreX, qint32 centreY);
    void PlaceLabel(float labelOffset);
    int SetDecimals(int decimals);
    void SetLength(qint32 length, bool replace);
    void SetLabelFont(const QString& face, qint32 fontSize, bool bold, bool rotated, qint32 labelMode);
    void CreateLabelFont();
    // Line mode 1: an anti-aliased line in the colour; else the painter's pen.
    void Draw(QPainter& p, bool drawLabel, int lineMode, COLORREF colour) const;

    qint32 m_nDecimals = 0;
    POINT m_ptInner;
    POINT m_ptOuter;
    float m_fAngle = 0.0f;        // degrees from the start angle
    double m_dValue = 0.0;
    QString m_strLabel;
    RECT m_rcLabel;               // 24 x 24 around the label point
    double m_dRadius = 0.0;
    qint32 m_nLength = 0;
    float m_fStartAngle = 0.0f;
    float m_fLabelDistance = 0.0f;
    qint32 m_nLabelOffset = 0;
    POINT m_ptCentre;
    QFont m_labelFont;
    qint32 m_nFontSize = 24;
    bool m_bRotated = false;
    QString m_strFontFace = QStringLiteral("Arial");
    bool m_bBold = false;
    qint32 m_nLabelMode = 0;      // < 0 further in, 0 at the distance, > 0 along the arc
    qint32 m_nEscapement = 0;     // tenths of degrees
};

class CChartScale : public CNode
{
public:
    CChartScale();
    CChartScale(const CChartScale&) = delete;
    CChartScale& operator=(const CChartScale&) = delete;

    // The two label fonts' descriptions (92 bytes each), then the id.
    void Serialize(CArchive& ar);

    CNodeList m_items;   // owned, empty
    QString m_strAxisLabel = QStringLiteral("Axis Label");
    QPen m_pens[3];
    LogFontRecord m_fontRecords[2];
    QFont m_fonts[2];
    std::array<qint32, 6> m_counts = {10, 5, 3, 1, 6, 3};
    double m_dFactor = 1.0;
    double m_dAngle = 270.0;
};
