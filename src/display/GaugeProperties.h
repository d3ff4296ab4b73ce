/*
 * A plain set of public values with no logic of its own. The flags, numbers and colours start at
 * false or zero and the strings empty, so a new object describes no usable gauge until it has been
 * filled; the side links and bindings start as their own types define.
 */
#pragma once
// The settings of an input window that its dialogs and the clipboard copy out
// and back (CUDPGauge::ExchangeSettings): everything editable, nothing the
// window owns or where it stands.

#include "display/UDPGauge.h"

#include <QString>

class CGaugeProperties
{
public:
    CGaugeProperties() = default;

    QString m_strSensorName;
    QString m_strTitle;
    QString m_strUnits;
    QString m_strReserved1;
    QString m_strReserved2;
    QString m_strFontFace;
    QString m_strExtName;
    bool m_bShowTitle = false;
    bool m_bReserved1 = false;
    bool m_bShowValue = false;
    bool m_bShowUnits = false;
    bool m_bShowCompanionId = false;
    bool m_bShowCompanionName = false;
    bool m_bShowSensorId = false;
    bool m_bShowSensorName = false;
    bool m_bBold = false;
    bool m_bShowOutline = false;
    bool m_bReserved2 = false;
    bool m_bFill = false;
    bool m_bClamp = false;
    bool m_bBlackPlate = false;
    // COLORREF has no "unset" value: the default 0 is black.
    COLORREF m_crBackground = 0;
    COLORREF m_crOutline = 0;
    COLORREF m_crIndicator = 0;
    COLORREF m_crText = 0;
    qint32 m_nReserved1 = 0;
    qint32 m_nKind = 0;
    qint32 m_nSubKind = 0;
    qint32 m_nFaceStyle = 0;
    qint32 m_nFaceImage = 0;
    qint32 m_nTickNumberImage = 0;
    qint32 m_nBorderImage = 0;
    // Companions, sources and sensors are held as numbers, not pointers, so this object keeps no
    // hold on what they refer to.
    qint32 m_nCompanionInputId = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;
    qint32 m_nRollCompanionInputId = 0;
    qint32 m_nTabId = 0;
    qint32 m_nRollSensorExtId = 0;
    qint32 m_nRollSensorItemId = 0;
    qint32 m_nRollElement = 0;
    qint32 m_nStartAngleCode = 0;
    qint32 m_nFontSize = 0;
    qint32 m_nDecimals = 0;
    qint32 m_nReserved2 = 0;
    qint32 m_nScaleImage = 0;
    quint32 m_nFlags = 0;
    double m_dRange = 0.0;
    double m_dMin = 0.0;
    double m_dMax = 0.0;
    double m_dReserved = 0.0;
    float m_fSweep = 0.0f;
    // Both arrays take their sizes from CUDPGauge, so they follow the gauge when its counts
    // change.
    GaugeSideLink m_SideLinks[CUDPGauge::kSideCount];
    CGaugeChannelBinding m_Bindings[CUDPGauge::kBindingCount];   // live values not carried
};
