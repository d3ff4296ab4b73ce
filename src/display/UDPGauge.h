#pragma once
// The input window of every kind: geometry, sensor bindings, look, live values
// and the objects only some kinds own (stack rows, scroll buffer, threshold set,
// data logger), with its archive record.

#include "display/ElementMarks.h"
#include "display/StackItem.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <mutex>

class CArchive;
class CCircularTextBuffer;
class CGaugeCanvas;
class QPainter;
class CConnectionGroup;
class CGaugeProperties;
class CGaugeThreshold;
class CSensorDataLogger;
class CUDPSourceSensorItem;
struct CompanionIODescriptor;
struct ScalePreset;
struct SystemTreeItem;

enum InputWindowKind {
    INPUTWIN_CIRCULAR = 0,
    INPUTWIN_VERTICAL_BAR = 1,
    INPUTWIN_HORIZONTAL_BAR = 2,
    INPUTWIN_VALUE = 3,
    INPUTWIN_ONOFF = 4,
    INPUTWIN_SCROLL = 5,
    INPUTWIN_STACK = 6,
    INPUTWIN_PITCHROLL = 7,
    INPUTWIN_ORIENTATION3D = 8,
    INPUTWIN_RANGED_VALUE = 9,
    INPUTWIN_DATALOG = 10,
    INPUTWIN_TEXT = 28,
};

// One extra channel of a window (pitch/roll extras, 3-D orientation axes).
struct CGaugeChannelBinding
{
    void Clear() { *this = CGaugeChannelBinding(); }

    QString m_strLabel;
    CompanionIODescriptor* m_pCompanionInput = nullptr;   // run time
    void* m_pReserved = nullptr;                          // run time, unused
    CUDPSourceSensorItem* m_pSensorItem = nullptr;        // run time
    qint32 m_nCompanionInputId = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = -1;
    double m_dLow = 0.0;
    double m_dHigh = 0.0;
    double m_dValue = 0.0;   // live value, not archived
    qint32 m_nReserved = 0;
};

// The window snapped to one side (1 left, 2 top, 3 right, 4 bottom).
struct GaugeSideLink
{
    qint32 m_nSide = 0;
    qint32 m_nLinkedId = 0;
    class CUDPGauge* m_pLinked = nullptr;   // run time
};

// A point of the 3-D orientation window's body.
struct ModelPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class CUDPGauge : public CNode, public CElementMarks
{
public:
    static constexpr int kBindingCount = 5;
    static constexpr int kSideCount = 4;
    static constexpr int kModelPointCount = 9;
    static constexpr int kAxisPointCount = 3;
    // The face style of a circular window drawn as a semicircle.
    static constexpr int kFaceSemicircle = 2;
    static constexpr quint32 kFlagDarkFace = 4;
    static constexpr quint32 kFlagTickNumbers = 8;
    static constexpr quint32 kFlagTransparent = 16;
    // Stack rows come one per template element.
    static constexpr qint32 kMaxStackItems = 50;

    CUDPGauge();
    ~CUDPGauge() override;
    CUDPGauge(const CUDPGauge&) = delete;
    CUDPGauge& operator=(const CUDPGauge&) = delete;

    static bool IsKnownKind(qint32 kind);

    // Loads or stores the window's record; loading also gives the window the
    // objects its kind owns. An unknown kind or stack count is a damaged file.
    void Serialize(CArchive& ar);
    // Makes the objects the kind owns when they are missing (scroll buffer,
    // threshold set, logger, value font). The factory and loading call it.
    void CreateOwnedObjects();

    // The stack's row at `position` (0 for the first): window top + 20 x position,
    // 20 high, whatever element it shows.
    RECT StackRow(qint32 position) const;
    // Creates the row for element `element` of the bound template and appends it
    // under the last row.
    CStackItem* AddStackItem(int element);
    // Kind 6 only: the first row showing the element.
    CStackItem* FindStackItem(int element) const;
    // The value the stacked row at `position` shows: while a template feeds the window,
    // its last row (read here, not written into each row as rows arrive); else the
    // row's own value. Take ValueLock() around it.
    double StackValue(qsizetype position, const CStackItem& row) const;
    // The rows keep the values they show and the window leaves its template's feed:
    // done before the rows change, and when the window is deleted.
    void KeepStackValues();
    // Removes every sensor binding and every stacked row; the window shows
    // "(no sensor attached)" and moves to the first tab.
    void DetachSensor();
    // Puts the top-left corner at (x, y), keeping the size; the dial centre and
    // the stacked rows follow.
    void MoveTo(qint32 x, qint32 y);
    // Snapping (UDPGaugeSnap.cpp). Sides: 1 left, 2 top, 3 right, 4 bottom.
    static int OppositeSide(int side) { return side <= 2 ? side + 2 : side - 2; }
    // This window's side lies strictly within d of the other's facing side, with
    // the tops (sides 1, 3) or the lefts (sides 2, 4) strictly within d too.
    bool IsWithinSnapDistance(int side, const CUDPGauge& other, qint32 d) const;
    // Links this window's side to the other and the other's opposite side back.
    void LinkSide(int side, CUDPGauge* other);
    // Some side holds a neighbour.
    bool HasSnapLinks() const;
    // Stores the face and picks the text colour that reads on it.
    void SetBackgroundImage(int face);
    void ApplyScalePreset(const ScalePreset& preset);
    void SetFontName(const QString& face);
    QString GetFontName() const { return m_strFontFace; }
    void CreateValueFont();
    // Size, face and weight at once, then the font is made again.
    void SetValueFont(qint32 size, const QString& face, bool bold);
    // The value text: decimals (0 truncates), then the unit suffix when shown.
    void FormatValue(QString& out) const { FormatValue(m_dValue, out); }
    // The same for a value copied under the value lock.
    void FormatValue(double value, QString& out) const;
    // direction true: the record into the window; false: the window into the record.
    void ExchangeSettings(bool intoWindow, CGaugeProperties& record);
    // Opens a data-log window's file when logging starts (never when a project
    // is read). Returns whether the file is open.
    bool StartLogging();

    // One demo step; returns m_dValue after it. Take ValueLock() around it.
    double AnimateDemoValue();
    // The altitude, speed and heading every extended pitch/roll window shares in demo mode.
    static void ResetSharedDemoFlight();
    // The value lock: every window shares the system model's lock, which the
    // distribution and the simulation sender already hold.
    static std::recursive_mutex& ValueLock();

    // Draws the window shifted by (dx, dy), the canvas's scroll offset; a null
    // canvas draws nothing. `flag` goes to the value-only kind and is not read.
    void Draw(QPainter& painter, const CGaugeCanvas* canvas, bool flag, int dx, int dy);
    // The companion and sensor label lines left of and around rc.
    void DrawBindingLabels(QPainter& painter, const CGaugeCanvas& canvas, const RECT& rc, int shift);
    // Where what moves can reach whatever the values (the window, and a dial's whole
    // face with its value text), unshifted: the renderer repaints at least this much.
    RECT MovingHull() const;
    // The needle's end of a circular window drawn at centre c (what Draw computes).
    POINT NeedleEnd(POINT c, double value);

    GaugeSideLink m_SideLinks[kSideCount];
    CGaugeChannelBinding m_Bindings[kBindingCount];
    CNodeList m_StackItems;   // CStackItem, owned
    bool m_bShowTitle = true;
    bool m_bReserved1 = true;
    bool m_bShowValue = false;
    bool m_bShowUnits = false;
    bool m_bShowCompanionId = true;
    bool m_bShowCompanionName = true;
    bool m_bShowSensorId = true;
    bool m_bShowSensorName = false;
    qint32 m_nSubKind = 0;    // kind 0: 1 image dial; kind 7: 1 extended pitch/roll
    qint32 m_nFaceStyle = 0;  // 0 bordered, 1 simple, 2 semicircle
    qint32 m_nFaceImage = 0;
    qint32 m_nBorderImage = 0;
    // What a row's distribution reads of every window it feeds sits together: one
    // cache line a window rather than three far apart.
    double m_dValue = 0.0;
    qint32 m_nKind = INPUTWIN_CIRCULAR;
    CCircularTextBuffer* m_pScrollBuffer = nullptr;   // kind 5, owned
    RECT m_rcWindow;
    POINT m_ptCentre{130, 210};
    qint32 m_nCompanionInputId = 0;
    qint32 m_nTickNumberImage = 0;
    float m_fDegreesPerUnit = 0.0f;
    ModelPoint m_ModelPoints[kModelPointCount];
    ModelPoint m_AxisPoints[kAxisPointCount];
    qint32 m_nStartAngleCode = 3;
    QString m_strSensorName;
    double m_dRange = 1000.0;
    QString m_strUnits;
    COLORREF m_crBackground = 0xFFFFFF;
    COLORREF m_crText = 0x000000;
    CompanionIODescriptor* m_pCompanionInput = nullptr;       // run time
    CompanionIODescriptor* m_pRollCompanionInput = nullptr;   // run time
    double m_dMin = 0.0;
    double m_dMax = 1000.0;
    bool m_bSelected = false;
    QString m_strTitle;
    bool m_bFill = true;
    bool m_bTransparent = false;   // archived as flag bit 4
    QString m_strReserved1;
    QString m_strReserved2;
    COLORREF m_crIndicator = 0xC80000;
    COLORREF m_crOutline = 0x000000;
    qint32 m_nReserved1 = 0;
    qint32 m_nFontSize = 18;
    QString m_strFontFace = QStringLiteral("Arial");
    bool m_bBold = false;
    double m_dReserved = 0.0;
    bool m_bShowOutline = true;
    bool m_bReserved2 = true;
    qint32 m_nDecimals = 2;
    quint32 m_nFlags = kFlagTickNumbers;
    qint32 m_nReserved2 = 0;
    qint32 m_nSourceId = 0;
    qint32 m_nSensorExtId = 0;
    qint32 m_nSensorItemId = 0;
    qint32 m_nElement = 0;
    qint32 m_nRollCompanionInputId = 0;
    qint32 m_nTabId = 0;
    qint32 m_nRollSensorExtId = 0;
    qint32 m_nRollSensorItemId = 0;
    qint32 m_nRollElement = 0;
    QString m_strExtName;
    CUDPSourceSensorItem* m_pSensorItem = nullptr;       // run time
    CUDPSourceSensorItem* m_pRollSensorItem = nullptr;   // run time
    QFont m_fontValue;
    bool m_bValueFontMade = false;
    qint32 m_nGroupId = 0;
    CConnectionGroup* m_pGroup = nullptr;                // run time
    float m_fSweep = 360.0f;
    bool m_bClamp = false;
    qint32 m_nScaleImage = 0;
    double m_dRoll = 0.0;
    bool m_bBlackPlate = false;
    quint32 m_nDemoFrame = 0;
    qint32 m_nDemoPeriod = 32;
    QString m_strText;
    CGaugeThreshold* m_pThreshold = nullptr;  // kind 9, owned
    CSensorDataLogger* m_pLogger = nullptr;   // kind 10, owned
    SystemTreeItem* m_pTreeItem = nullptr;    // the system tree's record of this window
    // The template whose last row the first m_nStackFedRows rows show (run time, under
    // ValueLock()); the template lets go of it when the window is no longer fed.
    CUDPSourceSensorItem* m_pStackFeed = nullptr;
    qint32 m_nStackFedRows = 0;
    quint64 m_nStackFedSerial = 0;   // the template's feed that last reached the window

private:
    struct LiveValues;
    LiveValues CopyLiveValues() const;
    // One part (the canvas's pass, not kPassAll) of the window.
    void DrawPart(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, int dx, int dy);
    void DrawCircular(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R, POINT C);
    void DrawVerticalBar(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawHorizontalBar(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawValueOnly(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawOnOff(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawScroll(QPainter& p, const CGaugeCanvas& canvas, const RECT& R);
    void DrawStackedValues(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, int dx, int dy);
    void DrawRangedValue(QPainter& p, const LiveValues& v, const RECT& R);
    void DrawDataLog(QPainter& p, const CGaugeCanvas& canvas, const RECT& R);
    void DrawTextValue(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawPitchRoll(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawPitchRollExtended(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void DrawSpeedAltitude(QPainter& p, const CGaugeCanvas& canvas, double value, bool speed, const RECT& R);
    void DrawOrientation3D(QPainter& p, const CGaugeCanvas& canvas, const LiveValues& v, const RECT& R);
    void SerializeBindings(CArchive& ar);
    void LoadOwnedRecords(CArchive& ar);
};
