#pragma once
// The helper of a 3-D mesh orientation chart: a wire model (an octagonal prism)
// turned by pitch, roll and yaw and drawn in parallel projection with its three
// axis lines. The angles are the newest samples of the chart's demo traces in demo
// mode, else 30 degrees each; no sensor feeds this kind.

#include "charts/ChartHelper.h"
#include "platform/Geometry.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class CArchive;
class CChart;

struct IMUPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct IMUEdge
{
    qint32 from = 0;
    qint32 to = 0;
};

// Pitch, roll and yaw in degrees as the IMU views show them: 30 each, or in demo
// mode (a chart without data traces) the newest samples of demo traces 1, 2 and 3.
void IMUViewAngles(const CChart& chart, double angles[3]);

class CChartIMU : public CChartHelper
{
public:
    static constexpr qint32 kPrism = 1;

    CChartIMU() = default;

    // Stores the kind; the prism (kind 1) replaces the model. Returns 0.
    int SetModel(qint32 kind);
    // Frees this helper's model.
    void FreeModel();
    // Nothing is stored; reading builds the prism.
    void Serialize(CArchive& ar);

    // One rotation step of p about the unit axis u by theta radians.
    static IMUPoint Rotate(const IMUPoint& p, const IMUPoint& u, double theta);
    // The model scaled by zoom, turned by pitch, roll and yaw (degrees) and moved by
    // (cx, cy); the axis markers turned the same way, unscaled and unmoved.
    void Transform(double pitch, double roll, double yaw, double cx, double cy);
    float Zoom() const { return float(m_nViewWidth) * 0.0078125f * m_fZoom; }

    void LayoutIn(const RECT& bitmap) override;
    bool DrawsOverCanvas() const override { return true; }
    void DrawDynamic(QPainter& painter) override;

    std::vector<IMUPoint> m_vertices;
    std::vector<IMUPoint> m_transformed;
    std::vector<IMUEdge> m_edges;
    IMUPoint m_rotationAxis;
    IMUPoint m_axisMarkers[3] = {{-40.0f, 0.0f, 0.0f}, {0.0f, -40.0f, 0.0f}, {0.0f, 0.0f, 40.0f}};
    IMUPoint m_turnedMarkers[3];
    qint32 m_nModelKind = 0;
    bool m_bVertexIcons = false;
    bool m_bEdges = true;
    qint32 m_nTitleOffsetX = 0;
    qint32 m_nTitleOffsetY = -32;
    float m_fZoom = 1.0f;
    RECT m_rcView;
    qint32 m_nViewWidth = 0;
};
