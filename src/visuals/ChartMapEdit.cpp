// Editing a dynamic map on the canvas: Shift-clicks lay a path down and close it,
// plain clicks select, drags pan or move, the wheel zooms, a double click loads
// the world picture, and the path menu acts on the selected path.

#include "charts/Chart.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "visuals/ChartMap.h"

#include <QFileInfo>

namespace {

constexpr unsigned kLeftButton = 0x1;   // MK_LBUTTON
constexpr unsigned kShift = 0x4;        // MK_SHIFT
constexpr unsigned kControl = 0x8;      // MK_CONTROL

// The box also offers No and Cancel; both count as a refusal, so callers need only one test.
bool Yes(const QString& question)
{
    return vx::MessageBox(question, vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION) == vx::IDYES;
}

} // namespace

// The order of the tests decides what a press does. A coordinate found by HitTestCoord takes it
// first, even with Shift held, and only has its selection toggled; then Shift edits the path being
// laid down. Only what remains selects a path, or clears the selections, and starts a drag. A
// press outside the plot returns false and changes nothing.
bool CChartMap::OnMouseDown(const QPoint& at, unsigned flags)
{
    if (!m_pChart || !Plot().PtInRect(at.x(), at.y()))
        return false;
    if (CChartMapCoord* c = HitTestCoord(at.x(), at.y())) {
        c->m_bSelected = !c->m_bSelected;
        MarkForRender();
        return true;
    }
    if (flags & kShift) {
        ShiftClick(at);
        return true;
    }
    if (CChartMapPath* path = HitTestPath(at.x(), at.y()))
        SelectPath(path, true, false);
    else
        ClearAllSelections();
    MarkForRender();
    // OnMouseMove measures its first step from here, so the point must be set whenever m_bDragging
    // is.
    m_dragPoint = at;
    m_bDragging = true;
    return true;
}

void CChartMap::ShiftClick(const QPoint& at)
{
    const QPoint world = ScreenToWorld(at);
    // The first Shift-click makes the path and puts it in m_paths at once, so it is drawn while
    // still open. m_pConstruction points at that same list entry and later clicks add to it until
    // ClosePath or PathMenuWanted resets the pointer.
    if (!m_pConstruction) {
        auto* path = new CChartMapPath;
        path->id = m_paths.GetUniqueRandomId(32000);
        m_paths.AddTail(path);
        m_pConstruction = path;
    }
    CChartMapPath& path = *m_pConstruction;
    // A click on one of the path's own coordinates asks to close it and never adds a point. On a
    // refusal the path stays under construction, with that coordinate selected.
    if (CChartMapCoord* hit = HitTestPathCoord(&path, at.x(), at.y())) {
        path.SelectCoord(hit, true, false);
        MarkForRender();
        if (Yes(QStringLiteral("Do you want to close this path at world point: %1, %2?").arg(world.x()).arg(world.y())))
            ClosePath(path, world);
        return;
    }
    // The point is stored in world units, so pan and zoom leave it alone; its name is the same
    // pair, such as "120, 45".
    path.AddCoord(0, float(world.x()), float(world.y()), QStringLiteral("%1, %2").arg(world.x()).arg(world.y()), 0, 4);
    UpdateCoordinatePositions();
}

void CChartMap::ClosePath(CChartMapPath& path, const QPoint& /*world*/)
{
    path.UpdateGeometry();
    // From here the next Shift-click starts a new path.
    m_pConstruction = nullptr;
    path.m_strName = NextPathName();
    m_bToldPathFiles = false;
    UpdateCoordinatePositions();
    if (Yes(QStringLiteral("Load Path Objects?"))) {
        // One clock reading serves both calls, so the objects are loaded and advanced as of the
        // same moment.
        const double now = double(vx::TickMs());
        path.LoadObjects(kObjectsPerLoad, 101, now);
        AdvancePathObjects(now);
        if (m_pChart)
            m_pChart->MarkChanged();
    }
}

bool CChartMap::OnMouseMove(const QPoint& at, unsigned flags)
{
    m_cursor = at;
    if (!m_bDragging || !(flags & kLeftButton))
        return false;
    // Outside the plot the drag is held, not ended: m_dragPoint keeps its last value. If it left
    // off at x = 100 and the pointer comes back at x = 130, the next delta is the full 30.
    if (!Plot().PtInRect(at.x(), at.y()))
        return true;
    const QPoint delta = at - m_dragPoint;
    // the paths a drag moves are drawn over the rest, which stays as it was drawn
    const quint64 revision = m_nRevision;
    std::vector<const CChartMapPath*> moving;
    // With no path selected the drag pans. Control moves every selected path; without it only
    // SelectedPath() moves, either whole or just its selected coordinates.
    if (m_selectedPaths.IsEmpty()) {
        Pan(delta.x(), delta.y());
    } else if (flags & kControl) {
        for (CChartMapPath* path : m_selectedPaths.Items<CChartMapPath>()) {
            MovePath(path, delta.x(), delta.y());
            moving.push_back(path);
        }
    } else if (CChartMapPath* path = SelectedPath()) {
        if (path->m_selectedCoords.IsEmpty())
            MovePath(path, delta.x(), delta.y());
        else
            MoveSelectedCoords(path, delta.x(), delta.y());
        moving.push_back(path);
    }
    if (!moving.empty()) {
        // DrawWorld reuses its scene only while the revision and the list of left-out paths both
        // match. On the first step the list differs, so the scene is made anew without the moving
        // paths. On later steps the list is the same, and putting the old revision back keeps that
        // scene in use.
        if (moving == m_moving)
            m_nRevision = revision;
        m_moving = std::move(moving);
    }
    // Each delta is a step from the last point, not from the press: 100, 104, 109 gives 4, then 5.
    m_dragPoint = at;
    return true;
}

bool CChartMap::OnMouseUp(const QPoint& /*at*/, unsigned /*flags*/)
{
    // the release of a press the map took is the map's, dragged or not
    m_bDragging = false;
    // Once m_moving is empty it no longer equals the scene's left-out list, so the next DrawWorld
    // rebuilds the scene with these paths in it.
    if (!m_moving.empty()) {
        // the moved paths join the rest again
        m_moving.clear();
        MarkForRender();
    }
    return true;
}

bool CChartMap::OnDoubleClick(const QPoint& /*at*/, unsigned /*flags*/)
{
    const QString file = vx::Ui().GetOpenFileName(QStringLiteral("Open"), QString(),
                                                  QStringLiteral("All Picture Files (*.png *.bmp *.jpeg *.jpg);;"
                                                                 "All Files (*)"));
    // a picture that does not exist is passed over
    if (!file.isEmpty() && QFileInfo::exists(file))
        SetWorldImage(file);
    return true;
}

bool CChartMap::OnWheel(const QPoint& /*at*/, int delta, unsigned /*flags*/)
{
    WheelZoom(delta);
    return true;
}

// More than a question: inside the plot but off the selected path, or with none selected, it drops
// the path under construction and clears the selections.
bool CChartMap::PathMenuWanted(const QPoint& at)
{
    if (!m_pChart || !Plot().PtInRect(at.x(), at.y()))
        return false;
    CChartMapPath* path = SelectedPath();
    if (path && (HitTestPathCoord(path, at.x(), at.y()) || PathRegionHit(path, at.x(), at.y()))) {
        MarkForRender();
        return true;
    }
    // away from the selected path: a path being laid down stays as it is, open
    m_pConstruction = nullptr;
    ClearAllSelections();
    MarkForRender();
    return false;
}

std::vector<ChartMenuItem> CChartMap::ContextMenuAt(const QPoint& at)
{
    if (!PathMenuWanted(at))
        return {};
    const auto item = [](int id, const char* text, bool enabled = true) {
        ChartMenuItem entry;
        entry.id = id;
        entry.text = QString::fromLatin1(text);
        entry.enabled = enabled;
        return entry;
    };
    ChartMenuItem separator;
    separator.separator = true;
    return {
        item(ID_PATH_PROPERTIES, "Path Properties..."),
        separator,
        item(ID_PATH_ALIGNVERTICAL, "Align Vertical"),
        item(ID_PATH_ALIGNHORIZONTAL, "Aligh Horizontal"),
        separator,
        item(ID_PATH_EXPORT, "Export Path..."),
        item(ID_PATH_DELETE, "Delete Path"),
        separator,
        // moving by the menu was never made: shown, but not offered
        item(ID_PATH_MOVE, "Move Path...", false),
        item(ID_PATH_SCALE, "Scale Path..."),
        item(ID_PATH_OFFSET, "Offset Path..."),
        item(ID_PATH_MOVETO, "Move Path to...", false),
        item(ID_PATH_ROTATE, "Rotate Path"),
        item(ID_PATH_CENTER, "Center Path"),
        item(ID_PATH_INSERTMIDPOINT, "Insert Midpoint..."),
    };
}

// The command acts on the selected path, wherever the menu was opened.
void CChartMap::OnMenuCommand(int id, const QPoint& /*at*/)
{
    RunPathCommand(id);
}

// Geometry is rebuilt before positions are updated and a redraw is requested. A null path skips
// only the geometry.
void CChartMap::PathEdited(CChartMapPath* path)
{
    if (path)
        path->UpdateGeometry();
    UpdateCoordinatePositions();
    MarkForRender();
    vx::Ui().RequestRedraw();
}

// The first selected coordinate sets the line. Aligning (100, 20) and (130, 80) vertically gives
// (100, 20) and (100, 80). The geometry is only marked as changed here; RunPathCommand then has
// PathEdited rebuild it.
void CChartMap::AlignSelected(bool vertical)
{
    CChartMapPath* path = SelectedPath();
    const CChartMapCoord* first = path ? path->m_selectedCoords.FirstAs<CChartMapCoord>() : nullptr;
    if (!first)
        return;
    const float value = vertical ? first->m_fX : first->m_fY;
    for (CChartMapCoord* c : path->m_selectedCoords.Items<CChartMapCoord>())
        (vertical ? c->m_fX : c->m_fY) = value;
    path->MarkGeometryChanged();
}

bool CChartMap::ExportPathAsk(const CChartMapPath& path)
{
    QString file = vx::Ui().GetSaveFileName(QStringLiteral("Export Path"), QStringLiteral("*.cpe"),
                                            QStringLiteral("Custom Path Export - CPE (*.cpe);;All Files (*)"));
    if (file.isEmpty())
        return false;
    // The suffix is added before the test for an existing file, so the question is about the name
    // really written: "loop" becomes "loop.cpe", while "loop.txt" stays.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".cpe");
    if (QFileInfo::exists(file)
        && !Yes(QStringLiteral("The cpe file %1 already exists. Do you want to overwrite this file?")
                    .arg(QFileInfo(file).absoluteFilePath())))
        return false;
    return ExportPath(file, path);
}

// Cases that break have changed the path's coordinates and go on to PathEdited; the others return
// by themselves.
bool CChartMap::RunPathCommand(int id)
{
    CChartMapPath* path = SelectedPath();
    if (!path)
        return false;
    switch (id) {
    case ID_PATH_PROPERTIES:
    case ID_PATH_SCALE:
    case ID_PATH_ROTATE:
        // the workspace opens the dialog and applies it (OpenMapRequest)
        Request(id);
        return true;
    case ID_PATH_ALIGNVERTICAL:
    case ID_PATH_ALIGNHORIZONTAL:
        if (path->m_selectedCoords.IsEmpty())
            return false;
        AlignSelected(id == ID_PATH_ALIGNVERTICAL);
        break;
    case ID_PATH_EXPORT:
        return ExportPathAsk(*path);
    case ID_PATH_DELETE:
        if (!Yes(QStringLiteral("Are you sure you want to delete the %1 path?").arg(path->m_strName)))
            return false;
        // This case must return rather than break, as PathEdited would use the path after its
        // deletion.
        DeletePath(path);
        vx::Ui().RequestRedraw();
        return true;
    case ID_PATH_OFFSET:
        path->Offset(-10.0f, 0.0f);
        break;
    case ID_PATH_CENTER:
        // Only the view changes, so the path's geometry needs no rebuilding.
        ZoomToPath(path);
        MarkForRender();
        vx::Ui().RequestRedraw();
        return true;
    case ID_PATH_INSERTMIDPOINT: {
        // The two ends come from the first selected polygon; further selected ones are not looked
        // at.
        const auto* poly = path->m_selectedPolygons.FirstAs<CChartMapPathPoly>();
        if (!poly) {
            vx::MessageBox(QStringLiteral("Please select two coordinates from the current path to insert midpoint(s)."),
                           vx::MB_OK);
            return false;
        }
        path->InsertMidpoint(poly->m_pStart, poly->m_pEnd);
        break;
    }
    default:
        return false;
    }
    PathEdited(path);
    return true;
}
