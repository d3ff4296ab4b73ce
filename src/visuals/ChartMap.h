#pragma once
// The dynamic map: a world picture (floor plan, site map) shown scaled and panned
// in the chart's plot rectangle, closed paths laid on it point by point, and
// objects running around the paths. The project keeps none of it (the record is
// three zeros); paths live in ".cpe" path files.
//
// Units: world units are pixels of the world picture (y down); canvas points are
// the chart's own coordinates, in which its plot rectangle is given. Everything
// here runs on the user-interface thread.
//
// Every array grows with its content: paths and rings have no fixed limit other
// than the caps on what a file may ask for.

#include "charts/ChartHelper.h"
#include "model/NodeList.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPolygon>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CArchive;
class CChart;
class CChartMapPath;

// A point of a path, or a free coordinate.
class CChartMapCoord : public CNode
{
public:
    void Serialize(CArchive& ar);
    // The coordinate's joint points from its side points (see ChartMapPath.cpp).
    void UpdateJointPoints(float w);

    QString m_strName;
    COLORREF m_crColour = 0;
    bool m_bSelected = false;
    qint32 m_nCanvasX = 0;
    qint32 m_nCanvasY = 0;
    float m_fX = 0.0f;   // world
    float m_fY = 0.0f;
    bool m_bShown = true;
    qint32 m_nMarkerSize = 1;
    RECT m_rcMarker;
    bool m_bGeometryValid = false;
    // incoming left, incoming right, outgoing right, outgoing left, outer joint, inner joint
    float m_inLeft[2] = {};
    float m_inRight[2] = {};
    float m_outRight[2] = {};
    float m_outLeft[2] = {};
    float m_outer[2] = {};
    float m_inner[2] = {};
    double m_dDistance = 0.0;
    CChartMapCoord* m_pNext = nullptr;   // on the ring
    qint32 m_nHeading = 0;               // whole degrees, counterclockwise from right
};

class CChartMapPathObject : public CNode
{
public:
    void Serialize(CArchive& ar);
    void SetSpeed(float positionsPerSecond) { m_fSpeed = positionsPerSecond; }
    // Moves by the time since the last move; keeps the position inside a ring of n.
    qint32 Advance(double t, qint32 n);

    QString m_strName;
    CChartMapPath* m_pOwner = nullptr;
    qint32 m_nPosition = 0;    // index into the owner's ring
    float m_fSpeed = 0.0f;     // ring positions per second
    double m_dLastMove = 0.0;  // ms
};

// One segment's corridor quadrilateral (closed: five vertices).
class CChartMapPathPoly : public CNode
{
public:
    bool Contains(int x, int y) const { return m_bValid && m_region.containsPoint(QPoint(x, y), Qt::WindingFill); }

    POINT m_vertices[5];
    QString m_strName;
    CChartMapCoord* m_pStart = nullptr;
    CChartMapCoord* m_pEnd = nullptr;
    bool m_bSelected = false;
    QPolygon m_region;
    bool m_bValid = false;
};

class CChartMapLine : public CNode
{
public:
    void Serialize(CArchive& ar);

    QString m_strName;
    bool m_bShown = true;
    CChartMapCoord* m_pA = nullptr;
    CChartMapCoord* m_pB = nullptr;
    qint32 m_nValue1 = 0;
    qint32 m_nValue2 = 0;
    COLORREF m_crColour = 0;
};

class CChartMapWayPoint : public CNode
{
public:
    void Serialize(CArchive& ar);

    QString m_strName;
    POINT m_position;
    RECT m_rect;
    CNode* m_pRefs[4] = {};
};

class CChartMapPath : public CNode
{
public:
    CChartMapPath() = default;
    ~CChartMapPath() override;
    CChartMapPath(const CChartMapPath&) = delete;
    CChartMapPath& operator=(const CChartMapPath&) = delete;

    void Serialize(CArchive& ar);

    CChartMapCoord* AddCoord(qint32 id, float x, float y, const QString& name, COLORREF colour, qint32 markerSize);
    void SelectCoord(CChartMapCoord* coord, bool select, bool exclusive);
    void SelectPolygon(CChartMapPathPoly* poly, bool select, bool exclusive);
    void ClearSelectedCoords();
    void ClearSelectedPolygons();

    // Geometry (ChartMapPath.cpp).
    void UpdateGeometry();
    void ComputeSegmentSides(CChartMapCoord& p, CChartMapCoord& c, float w);
    void AddSegmentPolygon(qint32 number, CChartMapCoord& a, CChartMapCoord& b);
    void RebuildRing();
    void FreeRing();
    void UpdateHeadings();
    float UpdatePositionsPerFoot();
    void AdvanceObjects(double t);
    // Whether the corridor or the ring is out of date with the coordinates.
    bool RingStale() const { return m_bRingStale; }
    void MarkGeometryChanged() { m_bRingStale = true; }

    // Path operations, world units.
    void Offset(float dx, float dy);
    void Scale(float k);
    void Rotate(int degrees);
    CChartMapCoord* MakeMidpoint(qint32 id, const CChartMapCoord& a, const CChartMapCoord& b) const;
    void InsertMidpoint(CChartMapCoord* a, CChartMapCoord* b);
    void InsertAllMidpoints();
    // Puts objects count ids from firstId on, 20 positions apart, stamped at t.
    void LoadObjects(int count, qint32 firstId, double t);

    qint32 RingCount() const { return qint32(m_ringX.size()); }
    // The ring's cap (10 bytes a position), however far apart a path file puts its
    // coordinates: a path longer than this in pixels is walked in coarser steps.
    static constexpr qint64 kMaxRingPositions = 1'000'000;

    QString m_strName;
    CNodeList m_coords;            // CChartMapCoord, owned, in path order
    CNodeList m_selectedCoords;    // not owned
    CNodeList m_objects;           // CChartMapPathObject, owned
    CNodeList m_polygons;          // CChartMapPathPoly, owned
    CNodeList m_selectedPolygons;  // not owned
    bool m_bShowPathLine = false;
    bool m_bShowOuterLine = true;
    bool m_bShowInnerLine = true;
    bool m_bShowBisectors = true;
    bool m_bShowCoords = true;
    bool m_bShowCoordIds = true;
    bool m_bShowCoordPositions = true;
    qint32 m_nWidth = 12;
    std::vector<qint16> m_ringHeadings;
    std::vector<qint32> m_ringX;   // world units
    std::vector<qint32> m_ringY;
    bool m_bGeometryBuilt = false;
    float m_fLength = 0.0f;        // ft
    float m_fPositionsPerFoot = 0.0f;
    float m_fVelocity = 7.87f;     // ft/s
    double m_dTotalDistance = 0.0;
    bool m_bSelected = false;
    COLORREF m_crColour = vx::Rgb(110, 157, 198);

private:
    bool m_bRingStale = true;
};

class CChartMap : public CChartHelper
{
public:
    static constexpr float kDefaultWorldWidth = 6190.0f;
    static constexpr float kDefaultWorldHeight = 3739.0f;
    // What a path file may ask for before it is refused.
    static constexpr int kMaxImportCoords = 100000;
    // The largest world picture taken (pixels); a larger one is refused before decoding.
    static constexpr qint64 kMaxWorldPixels = 200LL * 1000 * 1000;
    static constexpr int kObjectsPerLoad = 200;

    CChartMap();
    ~CChartMap() override;

    void Serialize(CArchive& ar);
    void Layout() { UpdateCoordinatePositions(); }

    // World, scale and focus.
    void SetWorldDimensions(float width, float height);
    float SetScaleWorld(float scale);
    void SetWorldFocusCoord(float x, float y);
    bool UpdateCoordinatePositions();
    float ScreenToWorldX(int x) const;
    float ScreenToWorldY(int y) const;
    QPoint ScreenToWorld(const QPoint& at) const;
    QPoint PlotCentre() const;
    RECT Plot() const;
    void Pan(int dx, int dy);
    void ZoomToPath(CChartMapPath* path);
    // Loads a picture as the world: its header is read here, the picture itself on a
    // thread of its own, and it is shown once it arrives (through the event loop,
    // or WaitForWorldPicture). False (after a message) when it cannot be used; one
    // that fails to decode later gives its message then.
    bool SetWorldImage(const QString& fileName);
    // Whether a world picture is being read.
    bool IsLoadingWorld() const { return m_pWorldRead != nullptr; }
    // A world picture's decode, shared with its thread.
    struct WorldRead;
    // Waits for the picture being read and shows it, for callers without an event loop.
    void WaitForWorldPicture();
    // One wheel step: 0.01 up or down within (0.01, 100).
    void WheelZoom(int delta);

    // Hit tests and selection (canvas points).
    CChartMapCoord* HitTestCoord(int x, int y) const;
    CChartMapCoord* HitTestPathCoord(CChartMapPath* path, int x, int y) const;
    CChartMapPathPoly* PathRegionHit(CChartMapPath* path, int x, int y) const;
    CChartMapPath* HitTestPath(int x, int y);
    void SelectPath(CChartMapPath* path, bool select, bool exclusive);
    void DeselectAllPaths();
    void ClearAllSelections();
    CChartMapPath* SelectedPath() const { return m_selectedPaths.FirstAs<CChartMapPath>(); }

    void MovePath(CChartMapPath* path, int dx, int dy);
    void MoveSelectedCoords(CChartMapPath* path, int dx, int dy);
    void AdvancePathObjects(double t);
    // Removes and deletes a path.
    void DeletePath(CChartMapPath* path);
    // "Path %d" with the lowest number no path of the map is named with.
    QString NextPathName() const;

    // Path files; both report failures to the user and return false or null.
    static bool ExportPath(const QString& fileName, const CChartMapPath& path);
    // Asks for a file (and before overwriting one), then exports; false when nothing was written.
    static bool ExportPathAsk(const CChartMapPath& path);
    CChartMapPath* ImportPath(const QString& fileName);
    // The rows of a path file.
    static QList<QStringList> PathRows(const CChartMapPath& path);

    // The path menu of a right click on the selected path (empty elsewhere) and its commands.
    std::vector<ChartMenuItem> ContextMenuAt(const QPoint& at) override;
    void OnMenuCommand(int id, const QPoint& at) override;

    // Marks the world picture and paths for drawing again.
    void MarkForRender();
    bool NeedsRender() const { return m_bNeedsRender; }

    // Drawing (ChartMapDraw.cpp).
    void LayoutIn(const RECT& bitmap) override;
    // The demo moves the path objects on the clock of their loading, not the run time.
    bool DemoStep(quint32 tick) override;
    void DrawStatic(QPainter& painter) override;
    void DrawDynamic(QPainter& painter) override;
    // The marker half-size in world units at the current scale.
    int MarkerHalf(int markerSize) const;
    // The arrow picture index (0..71) of a heading.
    static int ArrowIndex(int heading) { return ((heading % 360 + 360) % 360) / 5; }

    // Canvas editing (ChartMapEdit.cpp).
    bool OnMouseDown(const QPoint& at, unsigned flags) override;
    bool OnMouseMove(const QPoint& at, unsigned flags) override;
    bool OnMouseUp(const QPoint& at, unsigned flags) override;
    bool OnDoubleClick(const QPoint& at, unsigned flags) override;
    bool OnWheel(const QPoint& at, int delta, unsigned flags) override;
    // The right button released at a point: true when the path menu should open there.
    bool PathMenuWanted(const QPoint& at);
    // Path menu commands; ids as the menu's.
    enum MenuId {
        ID_PATH_PROPERTIES = 33262,
        ID_PATH_ALIGNVERTICAL = 33263,
        ID_PATH_ALIGNHORIZONTAL = 33264,
        ID_PATH_DELETE = 33265,
        ID_PATH_EXPORT = 33266,
        ID_PATH_MOVE = 33267,
        ID_PATH_SCALE = 33268,
        ID_PATH_OFFSET = 33269,
        ID_PATH_MOVETO = 33270,
        ID_PATH_ROTATE = 33271,
        ID_PATH_CENTER = 33272,
        ID_PATH_INSERTMIDPOINT = 33273,
    };
    // Runs a command of the path menu on the selected path; false when it did nothing.
    // The commands that need a dialog leave their id as the helper's request.
    bool RunPathCommand(int id);
    void AlignSelected(bool vertical);
    // After an edit of a path's coordinates: positions, geometry, render.
    void PathEdited(CChartMapPath* path);


    qint32 m_nUnused = 0;
    CNodeList m_freeCoords;      // CChartMapCoord, owned
    CNodeList m_lines;           // CChartMapLine, owned
    CNodeList m_paths;           // CChartMapPath, owned
    CNodeList m_selectedPaths;   // not owned
    bool m_bShowBackground = true;
    CChartMapPath* m_pConstruction = nullptr;
    float m_fPixelsToUnits = 1.0f;
    float m_fScaleWorld = 1.0f;
    float m_fFocusX = kDefaultWorldWidth / 2;
    float m_fFocusY = kDefaultWorldHeight / 2;
    float m_fWorldWidth = kDefaultWorldWidth;
    float m_fWorldHeight = kDefaultWorldHeight;
    qint32 m_nHitTolerance = 4;
    QPoint m_dragPoint;
    QImage m_worldPicture;
    RECT m_rcVisible;
    RECT m_rcWorld;
    QPoint m_cursor;   // last hover point, for the diagnostics

private:
    // Takes the picture the thread read (user-interface thread).
    void FinishWorldPicture(quint64 generation);
    void StopWorldPicture();
    void DrawWorld(QPainter& p);
    // The world picture and the paths (those a drag moves left out) in world units,
    // only what meets the clip (world units).
    void DrawWorldContent(QPainter& p, const QRectF& clip, bool leaveOutMoving) const;
    // Maps world units onto the plot: the plot shows the visible world rectangle.
    void ApplyWorldTransform(QPainter& p) const;
    bool IsMoving(const CChartMapPath* path) const;
    void DrawPath(QPainter& p, const CChartMapPath& path, const QRectF& clip) const;
    void DrawPathLabels(QPainter& p) const;
    void DrawDiagnostics(QPainter& p) const;
    void DrawFreeCoords(QPainter& p) const;
    void ShiftClick(const QPoint& at);
    void ClosePath(CChartMapPath& path, const QPoint& world);

    bool m_bNeedsRender = true;
    bool m_bDragging = false;
    // What the plot shows drawn once at the current scale over an area larger than the
    // plot: a pan step copies its part, a drag of a path draws only that path over it.
    // Made anew when the content (revision), the scale or the moving paths change, or
    // when the plot leaves it.
    QImage m_scene;
    QPoint m_sceneOrigin;   // world point at its top-left corner
    float m_fSceneScale = 0.0f;
    quint64 m_nSceneRevision = 0;
    quint64 m_nRevision = 1;   // of the picture and the paths; MarkForRender counts it up
    std::vector<const CChartMapPath*> m_moving;        // paths a drag moves now
    std::vector<const CChartMapPath*> m_sceneLeftOut;  // those the scene was drawn without
    bool m_bToldPathFiles = false;   // the log said where the paths are kept
    // The world picture being read: the thread decodes into the shared read and queues
    // FinishWorldPicture while m_worldNotifier lives; a read given up (another picture
    // chosen, the map closed) ends by itself, a PNG between rows.
    std::shared_ptr<WorldRead> m_pWorldRead;   // while one is awaited
    std::shared_ptr<WorldRead> m_pWorldLast;   // that of m_worldThread
    QString m_strWorldFile;
    QSize m_worldSize;       // the shown picture's natural size: the world's units
    QSize m_worldReadSize;   // that of the picture being read
    quint64 m_nWorldGeneration = 0;   // counts the pictures asked for
    QObject m_worldNotifier;
    std::thread m_worldThread;
};

// For the component factory: a map made for a new chart of the map kind.
CChartHelper* CreateMapHelper(CChart& chart, const RECT& rc);
