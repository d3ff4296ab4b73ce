/*
 * Keeps the world of a map chart: its scale and focus, coordinates, lines and paths, their
 * selection and moving, and the picture behind them. Elements hold world positions;
 * UpdateCoordinatePositions derives canvas positions from them after a change of scale, focus or
 * position, and the coordinate hit tests rely on that result. Paths travel through CSV path files,
 * as the project record holds no content. SetWorldImage starts a decode on a thread, whose result
 * returns by a queued call to FinishWorldPicture on the user-interface thread; a generation number
 * and a shared WorldRead sort out late results.
 */
#include "visuals/ChartMap.h"

#include "charts/Chart.h"
#include "charts/ChartKinds.h"
#include "display/PictureFile.h"
#include "platform/Archive.h"
#include "platform/CSVFile.h"
#include "platform/Clock.h"
#include "platform/FileException.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/Random.h"
#include "platform/UiServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QScopeGuard>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// World positions a path file may carry; beyond them a ring would run to billions of positions.
constexpr double kMaxImportedPosition = 1.0e6;

void Trace(const char* text)
{
    vx::Trace(lcVisuals, QString::fromLatin1(text));
}

// The element records share their head: a zero, the id, the name.
void SerializeHead(CArchive& ar, CNode& node, QString& name)
{
    if (ar.IsStoring()) {
        ar << qint32(0) << node.id << name;
    } else {
        // The leading number is dropped, but it has to be read to keep the stream in step with
        // what was written.
        ar.ReadInt();
        node.id = ar.ReadInt();
        ar >> name;
    }
}

// Fresh ids for the coordinates read with id 0, drawn in one pass: drawing each
// among the listed coordinates would cost a walk of the list per coordinate.
void DrawMissingIds(CChartMapPath& path, const std::vector<CChartMapCoord*>& pending)
{
    // The table covers ids 1 to 31999. Ids outside it need no mark, since none of them can be
    // drawn; coordinates still waiting have id 0 and are passed over as well.
    constexpr int kBound = 32000;
    std::vector<bool> used(kBound, false);
    for (const CChartMapCoord* c : path.m_coords.Items<CChartMapCoord>())
        if (c->id > 0 && c->id < kBound)
            used[size_t(c->id)] = true;
    // Shared by the whole loop: ids below it are taken already, so the searches for a free one
    // pass over the range once in total, not once per coordinate.
    int next = 1;
    for (CChartMapCoord* c : pending) {
        qint32 id = 0;
        for (int attempt = 0; attempt < 64 && id == 0; ++attempt) {
            // Maps a random number below 32768 to an id: 0 gives 1 and 32767 gives 31999.02, cut
            // to 31999, the last index of the table.
            const auto candidate = qint32(double(vx::Rand()) * (1.0 / 32768.0) * double(kBound - 1) + 1.0);
            if (!used[size_t(candidate)])
                id = candidate;
        }
        // Reached when 64 draws hit taken ids, as happens in a nearly full range; the lowest free
        // id is then used.
        while (id == 0 && next < kBound) {
            if (!used[size_t(next)])
                id = next;
            ++next;
        }
        // a full range leaves 0, as drawing among the list would
        c->id = id;
        if (id > 0)
            used[size_t(id)] = true;
    }
}

// Works in canvas pixels, so the reach on screen is the same at every zoom. The area is a square
// and the limit is excluded: a tolerance of 5 accepts offsets up to 4.
bool NearPoint(const CChartMapCoord& c, int x, int y, int tolerance)
{
    return std::abs(c.m_nCanvasX - x) < tolerance && std::abs(c.m_nCanvasY - y) < tolerance;
}

} // namespace

// ---------------------------------------------------------------------------
// Element records

void CChartMapCoord::Serialize(CArchive& ar)
{
    SerializeHead(ar, *this, m_strName);
    if (ar.IsStoring()) {
        // The reading branch must follow this order exactly; the colour passes through as a signed
        // 32-bit number in both directions.
        ar << m_nCanvasX << m_nCanvasY << m_bSelected << m_fX << m_fY << qint32(m_crColour) << m_bShown;
    } else {
        ar >> m_nCanvasX >> m_nCanvasY >> m_bSelected >> m_fX >> m_fY;
        m_crColour = COLORREF(ar.ReadInt());
        ar >> m_bShown;
    }
}

void CChartMapPathObject::Serialize(CArchive& ar)
{
    SerializeHead(ar, *this, m_strName);
}

void CChartMapLine::Serialize(CArchive& ar)
{
    SerializeHead(ar, *this, m_strName);
    // The line's end coordinates, m_pA and m_pB, are pointers and have no place in the record.
    if (ar.IsStoring())
        ar << m_nValue1 << m_nValue2 << m_bShown;
    else
        ar >> m_nValue1 >> m_nValue2 >> m_bShown;
}

void CChartMapWayPoint::Serialize(CArchive& ar)
{
    SerializeHead(ar, *this, m_strName);
}

void CChartMapPath::Serialize(CArchive& ar)
{
    // Writes the head alone: coordinates, length and velocity of a path are kept by ExportPath.
    SerializeHead(ar, *this, m_strName);
}

// ---------------------------------------------------------------------------
// Creation and record

// A world picture's decode, shared by its thread and the map that asked for it: a
// map that chooses another picture or closes sets stop and leaves, and the thread
// drops what it read (a PNG stops between rows; another reader runs to its end).
struct CChartMap::WorldRead
{
    // Atomic because the user-interface thread sets it while the decoding thread looks at it.
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};   // the thread's last step
    // Guards picture and why, which the decoding thread fills and FinishWorldPicture takes.
    std::mutex lock;
    QImage picture;
    QString why;
    // read on the user-interface thread only: the map is there while its notifier is
    CChartMap* map = nullptr;
    // Becomes null by itself when the map's notifier is destroyed, so a queued call can tell that
    // the map is gone before it follows the plain pointer above.
    QPointer<QObject> notifier;
};

namespace {

// Decodes of maps that closed meanwhile; each ends by itself and is joined here, at
// the latest when the program ends.
struct AbandonedWorldReads
{
    std::mutex lock;
    std::vector<std::pair<std::thread, std::shared_ptr<CChartMap::WorldRead>>> threads;
    // Joins the threads that have finished before taking in another, so the list does not grow
    // with each closed map. A set done flag means the thread's work is over and the join hardly
    // waits; the others are left running.
    void Add(std::thread thread, std::shared_ptr<CChartMap::WorldRead> read)
    {
        std::lock_guard guard(lock);
        std::erase_if(threads, [](auto& t) {
            if (!t.second->done.load())
                return false;
            t.first.join();
            return true;
        });
        threads.emplace_back(std::move(thread), std::move(read));
    }
    // Destroying a std::thread that is still joinable ends the program, so whatever is left is
    // waited for here.
    ~AbandonedWorldReads()
    {
        for (auto& t : threads)
            t.first.join();
    }
};

// Built at first use and destroyed at program end, which is when the remaining threads are joined.
AbandonedWorldReads& Abandoned()
{
    static AbandonedWorldReads reads;
    return reads;
}

} // namespace

// No chart is set yet, so the update that SetScaleWorld ends with returns without doing anything.
CChartMap::CChartMap()
{
    m_rcWorld = RECT{0, 0, qint32(m_fWorldWidth), qint32(m_fWorldHeight)};
    SetWorldDimensions(kDefaultWorldWidth, kDefaultWorldHeight);
    SetScaleWorld(1.0f);
}

CChartMap::~CChartMap()
{
    // A joinable thread must not be destroyed with the map, and waiting would hold up closing, so
    // the thread is handed on. m_pWorldLast goes along because m_pWorldRead may have been reset
    // already while the thread still runs.
    if (m_worldThread.joinable())
        Abandoned().Add(std::move(m_worldThread), m_pWorldLast);
    StopWorldPicture();
    // The selection merely refers to paths that m_paths owns, so it is emptied without deleting.
    // Lines, which point at coordinates, go before the coordinate lists.
    m_selectedPaths.RemoveAll();
    m_pConstruction = nullptr;
    m_lines.DeleteAll();
    m_freeCoords.DeleteAll();
    m_paths.DeleteAll();
}

namespace {

// The name the messages give a map chart.
QString MapName(const CChart* chart)
{
    // the kind's default title says "Scaled Map", but this is a map: the message says so
    if (!chart)
        return QStringLiteral("Map");
    // A title "Scaled Map (ID: 7)" becomes "Map (ID: 7)"; a title that does not begin that way is
    // returned unchanged.
    QString name = chart->m_strTitle;
    static const QString kDefault = QStringLiteral("Scaled Map (ID: ");
    if (name.startsWith(kDefault))
        name.replace(0, kDefault.size(), QStringLiteral("Map (ID: "));
    return name;
}

} // namespace

void CChartMap::Serialize(CArchive& ar)
{
    // the project keeps no map content: paths live in path files
    if (ar.IsStoring() && !m_paths.IsEmpty() && !m_bToldPathFiles) {
        // The flag keeps repeated saves from repeating the message; importing a path clears it, so
        // the next save tells it again.
        m_bToldPathFiles = true;
        vx::WriteOutput(vx::OUTPUT_DESIGN,
                        QStringLiteral("The project does not keep the paths of the map \"%1\": export each with "
                                       "\"Export Path...\" in its path menu to keep it in a path file.")
                            .arg(MapName(m_pChart)));
    }
    // Three zeros stand in the record, and a reader has to take all three off the stream before
    // the next object.
    for (int i = 0; i < 3; ++i) {
        if (ar.IsStoring())
            ar << qint32(0);
        else
            ar.ReadInt();
    }
}

// The revision counts changes to what the world shows, while m_bNeedsRender asks for a new
// drawing. Pan needs them apart: it puts the revision back and leaves the flag set.
void CChartMap::MarkForRender()
{
    m_bNeedsRender = true;
    ++m_nRevision;
    if (m_pChart)
        m_pChart->InvalidateStatic();
}

// ---------------------------------------------------------------------------
// World, scale and focus

void CChartMap::SetWorldDimensions(float width, float height)
{
    // Neither scale, focus nor canvas positions are brought up to date here; FinishWorldPicture
    // does that with the calls that follow.
    Trace("FUNCTION: SetWorldDimensions\n");
    m_fWorldWidth = width;
    m_fWorldHeight = height;
    m_rcWorld = RECT{0, 0, qint32(width), qint32(height)};
}

float CChartMap::SetScaleWorld(float scale)
{
    Trace("FUNCTION: SetScaleWorld\n");
    // a scale of 0 would make every conversion infinite
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 0.01f;
    m_fScaleWorld = scale;
    m_fPixelsToUnits = 1.0f / scale;
    UpdateCoordinatePositions();
    return m_fScaleWorld;
}

RECT CChartMap::Plot() const
{
    return m_pChart ? m_pChart->m_rcPlot : RECT{};
}

QPoint CChartMap::PlotCentre() const
{
    const RECT plot = Plot();
    return QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
}

// Centres the view on a world position as far as the world's edges allow. With a plot 1000 wide at
// scale 2, 500 units are visible: in a world of 2000, a focus of 1900 asks for the left edge 1650,
// gets 1500, and the focus becomes 1750. The scale must be set first, since the visible size
// follows from it.
void CChartMap::SetWorldFocusCoord(float x, float y)
{
    if (!m_pChart)
        return;
    Trace("FUNCTION: SetWorldFocusCoord\n");
    const RECT plot = Plot();
    const float visibleW = float(plot.Width()) / m_fScaleWorld;
    const float visibleH = float(plot.Height()) / m_fScaleWorld;
    // one axis: the left (top) edge kept inside the world, or at the far side when
    // the view is wider than the world
    const auto clampEdge = [](float focus, float visible, float world) {
        double edge = std::trunc(double(focus) - double(visible) * 0.5);
        if (edge < 0.0)
            edge = 0.0;
        else if (edge > double(world) - double(visible))
            edge = std::trunc(double(world) - double(visible));
        // Held well inside the 32-bit range before the cast, which would be undefined for a larger
        // double.
        return qint32(std::clamp(edge, -1.0e9, 1.0e9));
    };
    const qint32 left = clampEdge(x, visibleW, m_fWorldWidth);
    const qint32 top = clampEdge(y, visibleH, m_fWorldHeight);
    m_rcVisible = RECT{left, top, vx::TruncToInt32(left + double(visibleW)), vx::TruncToInt32(top + double(visibleH))};
    // Taken from the edge actually used, not from the arguments, so a view stopped at the border
    // does not store up a focus beyond it.
    m_fFocusX = float(left) + visibleW * 0.5f;
    m_fFocusY = float(top) + visibleH * 0.5f;
    UpdateCoordinatePositions();
}

// Without a chart there is no plot to place anything in, and the result is false. World positions
// are the source and canvas positions are derived, so a change to the latter is overwritten here.
bool CChartMap::UpdateCoordinatePositions()
{
    Trace("FUNCTION: UpdateCoordinatePositions\n");
    if (!m_pChart)
        return false;
    const QPoint centre = PlotCentre();
    const auto place = [&](CChartMapCoord& c) {
        // A coordinate at 150 with focus 100, scale 2 and plot centre 500 lands on 50 * 2 + 500 =
        // 600.
        c.m_nCanvasX = vx::TruncToInt32(double(c.m_fX - m_fFocusX) * m_fScaleWorld) + centre.x();
        c.m_nCanvasY = vx::TruncToInt32(double(c.m_fY - m_fFocusY) * m_fScaleWorld) + centre.y();
        // A smaller size has a half of 0 and would give an empty rectangle, so the marker
        // rectangle is then left as it was.
        if (c.m_nMarkerSize >= 2) {
            const int half = c.m_nMarkerSize / 2;
            c.m_rcMarker = RECT{c.m_nCanvasX - half, c.m_nCanvasY - half, c.m_nCanvasX + half, c.m_nCanvasY + half};
        }
    };
    // Free coordinates belong to no path and need their own pass. For paths, stale rings are
    // rebuilt in the same walk, but not while a path is under construction.
    for (CChartMapCoord* c : m_freeCoords.Items<CChartMapCoord>())
        place(*c);
    for (CChartMapPath* path : m_paths.Items<CChartMapPath>()) {
        for (CChartMapCoord* c : path->m_coords.Items<CChartMapCoord>())
            place(*c);
        // the ring follows the world positions only, so a pan or zoom leaves it alone
        if (!m_pConstruction && path->RingStale())
            path->RebuildRing();
    }
    MarkForRender();
    return true;
}

// The inverse of the placing in UpdateCoordinatePositions: canvas 600 with centre 500, focus 100
// and scale 2 gives 100 * 0.5 + 100 = 150. Without a chart the result is 0.
float CChartMap::ScreenToWorldX(int x) const
{
    if (!m_pChart)
        return 0.0f;
    return float(x - PlotCentre().x()) * m_fPixelsToUnits + m_fFocusX;
}

float CChartMap::ScreenToWorldY(int y) const
{
    if (!m_pChart)
        return 0.0f;
    return float(y - PlotCentre().y()) * m_fPixelsToUnits + m_fFocusY;
}

QPoint CChartMap::ScreenToWorld(const QPoint& at) const
{
    return QPoint(vx::TruncToInt32(ScreenToWorldX(at.x())), vx::TruncToInt32(ScreenToWorldY(at.y())));
}

void CChartMap::Pan(int dx, int dy)
{
    // The focus moves against the drag, so the picture follows the pointer: 10 pixels to the right
    // at scale 2 move it 5 units left. The step is rounded to whole world units.
    const float fx = m_fFocusX + float(std::lround(-double(dx) / m_fScaleWorld));
    const float fy = m_fFocusY + float(std::lround(-double(dy) / m_fScaleWorld));
    // SetWorldFocusCoord ends in MarkForRender, which counts the revision up, so the number is
    // saved before the call.
    const quint64 revision = m_nRevision;
    SetWorldFocusCoord(fx, fy);
    // a pan moves the view only: what the world shows is drawn as it was
    m_nRevision = revision;
}

void CChartMap::ZoomToPath(CChartMapPath* path)
{
    if (!path || !m_pChart || path->m_coords.IsEmpty())
        return;
    float minX = 1e10f, minY = 1e10f, maxX = -1e10f, maxY = -1e10f;
    for (CChartMapCoord* c : path->m_coords.Items<CChartMapCoord>()) {
        minX = std::min(minX, c->m_fX);
        maxX = std::max(maxX, c->m_fX);
        minY = std::min(minY, c->m_fY);
        maxY = std::max(maxY, c->m_fY);
    }
    // The longer side decides the scale and 50 pixels are kept free: a path 475 wide in a plot of
    // 1000 gives 950 / 475 = 2.
    const float w = maxX - minX;
    const float h = maxY - minY;
    const RECT plot = Plot();
    float scale = m_fScaleWorld;
    // a path of one spot has no extent to fit: it is only centred
    if (w >= h && w > 0.0f)
        scale = float(plot.Width() - 50) / w;
    else if (h > w && h > 0.0f)
        scale = float(plot.Height() - 50) / h;
    // A plot of 50 pixels or less would give a scale of zero or below; the present one is then
    // kept.
    if (!(scale > 0.0f))
        scale = m_fScaleWorld;
    // Scale and its inverse must change together, and before SetWorldFocusCoord, which works out
    // the visible area from the scale.
    m_fScaleWorld = scale;
    m_fPixelsToUnits = 1.0f / scale;
    UpdateCoordinatePositions();
    SetWorldFocusCoord((minX + maxX) * 0.5f, (minY + maxY) * 0.5f);
}

void CChartMap::WheelZoom(int delta)
{
    float scale = m_fScaleWorld;
    // A delta of 0 counts as zooming out. The step is a fixed 0.01, so it is felt more at small
    // scales than at large ones.
    if (delta <= 0) {
        if (scale > 0.01f)
            scale -= 0.01f;
    } else if (scale < 100.0f) {
        scale += 0.01f;
    }
    // Leaves early at either limit, where no step was taken and nothing needs drawing again.
    if (scale == m_fScaleWorld)
        return;
    SetScaleWorld(scale);
    // The same focus is set again because the visible area has changed with the scale and may now
    // reach past the world's edge.
    SetWorldFocusCoord(m_fFocusX, m_fFocusY);
}

bool CChartMap::SetWorldImage(const QString& fileName)
{
    QImageReader reader(fileName);
    // The format is told from the file's bytes, so a picture with a wrong suffix is still read.
    reader.setDecideFormatFromContent(true);
    // the size is read from the header, so an enormous picture is refused before it is decoded
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        vx::MessageBox(QStringLiteral("The picture %1 could not be read: %2").arg(fileName, reader.errorString()),
                       vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
    // a picture whose pixels would pass the picture budget is decoded shrunk to it
    // and drawn over the world's full size
    QSize fit = size;
    // Four bytes per pixel, reckoned in double because the product of two large sides would
    // overflow an int.
    const double bytes = double(size.width()) * size.height() * 4;
    if (bytes > double(vx::PictureBudgetBytes())) {
        // Both sides shrink by k, so the bytes shrink by its square: a budget of a quarter of the
        // bytes gives k = 0.5. Each side keeps at least one pixel.
        const double k = std::sqrt(double(vx::PictureBudgetBytes()) / bytes);
        fit = QSize(qMax(1, int(size.width() * k)), qMax(1, int(size.height() * k)));
    }
    // one whose reader cannot shrink it while decoding (GIF, BMP) must fit whole
    if (qint64(size.width()) * size.height() > kMaxWorldPixels
        || vx::PictureDecodeBytes(fileName, fit) > vx::PictureBudgetBytes()) {
        vx::MessageBox(QStringLiteral("The picture %1 is too large for a map (%2 x %3 pixels).")
                           .arg(fileName)
                           .arg(size.width())
                           .arg(size.height()),
                       vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
    // Comes after the refusals, so a picture that is turned down leaves a running decode and the
    // present file name as they were.
    StopWorldPicture();
    m_strWorldFile = fileName;
    // The full size from the header, not the shrunk one, so that world positions keep meaning
    // pixels of the original picture.
    m_worldReadSize = size;
    auto read = std::make_shared<WorldRead>();
    read->map = this;
    read->notifier = &m_worldNotifier;
    m_pWorldRead = read;
    m_pWorldLast = read;
    // Tells this request from earlier ones; a result that carries an older number is ignored when
    // it arrives.
    const quint64 generation = ++m_nWorldGeneration;
    // the decode given up before this one ends first, so two are never held at once
    m_worldThread = std::thread([read, fileName, fit, generation, before = std::move(m_worldThread)]() mutable {
        // Set on every way out, the early return included, because AbandonedWorldReads joins early
        // only those threads that have set it.
        const auto finished = qScopeGuard([&read] { read->done.store(true); });
        if (before.joinable())
            before.join();
        QString why;
        // The wait for the previous decode may have been long, so stop is looked at before
        // decoding starts, and again afterwards to drop a picture nobody wants.
        QImage picture = read->stop.load() ? QImage() : vx::DecodePicture(fileName, fit, why, &read->stop);
        if (read->stop.load())
            return;
        if (!picture.isNull())
            picture.convertTo(QImage::Format_RGB32);   // in place: the same depth
        {
            std::lock_guard lock(read->lock);
            read->picture = std::move(picture);
            read->why = why;
        }
        // With the application object as context and a queued connection, the call runs on that
        // object's thread, not on this one. Without an application there is nobody to tell.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [read, generation] {
                    if (read->notifier)
                        read->map->FinishWorldPicture(generation);
                },
                Qt::QueuedConnection);
    });
    MarkForRender();
    // True means that the decode has begun; a failure in it is reported later by
    // FinishWorldPicture.
    return true;
}

void CChartMap::StopWorldPicture()
{
    // the decode is left to end by itself: choosing or closing never waits for it
    if (m_pWorldRead)
        m_pWorldRead->stop.store(true);
    // Gives up the map's share alone: the thread holds its own, so the object lives until it ends.
    // FinishWorldPicture takes the null pointer as nothing to do.
    m_pWorldRead.reset();
}

// Joins the decode and takes its result directly, without needing the event loop. The queued call
// that comes later finds m_pWorldRead empty and returns. With no decode pending, nothing happens.
void CChartMap::WaitForWorldPicture()
{
    if (m_worldThread.joinable())
        m_worldThread.join();
    FinishWorldPicture(m_nWorldGeneration);
}

// Runs on the user-interface thread. If a second picture was chosen while the first was decoding,
// the first one's call brings generation 1 against 2 and is passed over.
void CChartMap::FinishWorldPicture(quint64 generation)
{
    // a picture asked for before the last, or taken already, is passed over
    if (generation != m_nWorldGeneration || !m_pWorldRead)
        return;
    // queuing this call was the thread's last step
    if (m_worldThread.joinable())
        m_worldThread.join();
    QImage picture;
    QString why;
    {
        std::lock_guard lock(m_pWorldRead->lock);
        picture = std::move(m_pWorldRead->picture);
        why = m_pWorldRead->why;
    }
    // Given up before the message box, so another call for the same generation returns at once.
    m_pWorldRead.reset();
    if (picture.isNull()) {
        vx::MessageBox(QStringLiteral("The picture %1 could not be read: %2").arg(m_strWorldFile, why),
                       vx::MB_OK | vx::MB_ICONERROR);
        // On failure the previous picture, world size and view stay in place.
        MarkForRender();
        return;
    }
    m_worldPicture = std::move(picture);
    m_worldSize = m_worldReadSize;
    // The order matters: the focus is held within the world's size and uses the scale, so both
    // have to be set before it.
    SetWorldDimensions(float(m_worldSize.width()), float(m_worldSize.height()));
    SetScaleWorld(1.0f);
    SetWorldFocusCoord(m_fWorldWidth * 0.5f, m_fWorldHeight * 0.5f);
    MarkForRender();
    // arriving after the dialog closed, the picture is shown in design mode too
    vx::Ui().RequestRedraw();
}

// ---------------------------------------------------------------------------
// Hit tests and selection

CChartMapCoord* CChartMap::HitTestCoord(int x, int y) const
{
    // Where several coordinates lie within reach, the first in the list is taken, not the nearest.
    // The canvas positions must be up to date.
    for (CChartMapCoord* c : m_freeCoords.Items<CChartMapCoord>())
        if (NearPoint(*c, x, y, m_nHitTolerance))
            return c;
    return nullptr;
}

CChartMapCoord* CChartMap::HitTestPathCoord(CChartMapPath* path, int x, int y) const
{
    if (!path)
        return nullptr;
    for (CChartMapCoord* c : path->m_coords.Items<CChartMapCoord>())
        if (NearPoint(*c, x, y, m_nHitTolerance))
            return c;
    return nullptr;
}

CChartMapPathPoly* CChartMap::PathRegionHit(CChartMapPath* path, int x, int y) const
{
    if (!path)
        return nullptr;
    // Polygons are tested in world positions, unlike coordinates, so the point is converted first.
    const int wx = vx::TruncToInt32(ScreenToWorldX(x));
    const int wy = vx::TruncToInt32(ScreenToWorldY(y));
    for (CChartMapPathPoly* poly : path->m_polygons.Items<CChartMapPathPoly>())
        if (poly->Contains(wx, wy))
            return poly;
    return nullptr;
}

// More than a test: the polygon hit is selected, and so is a coordinate of the same path within
// reach. A coordinate counts only if the point also lies in a polygon of its path. The path itself
// is not selected here; that is left to SelectPath.
CChartMapPath* CChartMap::HitTestPath(int x, int y)
{
    for (CChartMapPath* path : m_paths.Items<CChartMapPath>()) {
        CChartMapPathPoly* poly = PathRegionHit(path, x, y);
        if (!poly)
            continue;
        path->SelectPolygon(poly, true, true);
        if (CChartMapCoord* c = HitTestPathCoord(path, x, y))
            path->SelectCoord(c, true, false);
        return path;
    }
    return nullptr;
}

// The path's flag and its place in m_selectedPaths must agree, so both are changed together. A
// null path with exclusive set clears the selection.
void CChartMap::SelectPath(CChartMapPath* path, bool select, bool exclusive)
{
    if (exclusive)
        DeselectAllPaths();
    if (!path)
        return;
    if (select) {
        m_selectedPaths.AddTailOnce(path);
        path->m_bSelected = true;
    } else {
        m_selectedPaths.Remove(path);
        path->m_bSelected = false;
        path->ClearSelectedPolygons();
    }
}

void CChartMap::DeselectAllPaths()
{
    // Flags are cleared first and the list is emptied afterwards, so it does not change while it
    // is walked.
    for (CChartMapPath* path : m_selectedPaths.Items<CChartMapPath>()) {
        path->m_bSelected = false;
        path->ClearSelectedPolygons();
    }
    m_selectedPaths.RemoveAll();
}

void CChartMap::ClearAllSelections()
{
    for (CChartMapCoord* c : m_freeCoords.Items<CChartMapCoord>())
        c->m_bSelected = false;
    // Either end of a line may be missing, so both pointers are tested.
    for (CChartMapLine* line : m_lines.Items<CChartMapLine>()) {
        if (line->m_pA)
            line->m_pA->m_bSelected = false;
        if (line->m_pB)
            line->m_pB->m_bSelected = false;
    }
    DeselectAllPaths();
    // Goes through all paths, not just selected ones, because HitTestPath can select a coordinate
    // in a path that is not itself selected.
    for (CChartMapPath* path : m_paths.Items<CChartMapPath>())
        path->ClearSelectedCoords();
}

// ---------------------------------------------------------------------------
// Moving and deleting

void CChartMap::MovePath(CChartMapPath* path, int dx, int dy)
{
    if (!path)
        return;
    // The move comes in canvas pixels and is turned into world units: 20 pixels at scale 2 are 10
    // units.
    path->Offset(float(dx) / m_fScaleWorld, float(dy) / m_fScaleWorld);
    path->UpdateGeometry();
    UpdateCoordinatePositions();
}

void CChartMap::MoveSelectedCoords(CChartMapPath* path, int dx, int dy)
{
    if (!path)
        return;
    for (CChartMapCoord* c : path->m_selectedCoords.Items<CChartMapCoord>()) {
        c->m_fX += float(dx) / m_fScaleWorld;
        c->m_fY += float(dy) / m_fScaleWorld;
    }
    // The coordinates were changed directly, behind the path's back, so it has to be told before
    // its geometry is updated.
    path->MarkGeometryChanged();
    path->UpdateGeometry();
    UpdateCoordinatePositions();
}

void CChartMap::AdvancePathObjects(double t)
{
    for (CChartMapPath* path : m_paths.Items<CChartMapPath>())
        path->AdvanceObjects(t);
}

void CChartMap::DeletePath(CChartMapPath* path)
{
    if (!path)
        return;
    // The selection, the construction pointer and the moving list each may refer to this path.
    // They let go of it before it is deleted, as the pointers would dangle afterwards.
    SelectPath(path, false, false);
    if (m_pConstruction == path)
        m_pConstruction = nullptr;
    std::erase(m_moving, path);
    m_paths.RemoveAndDelete(path);
    ClearAllSelections();
    MarkForRender();
}

// Takes the lowest free number: with "Path 1" and "Path 3" present the result is "Path 2". The
// comparison is case-sensitive.
QString CChartMap::NextPathName() const
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Path %1").arg(n);
        bool taken = false;
        for (CChartMapPath* path : m_paths.Items<CChartMapPath>())
            taken = taken || path->m_strName == name;
        if (!taken)
            return name;
    }
}

// ---------------------------------------------------------------------------
// Path files

QList<QStringList> CChartMap::PathRows(const CChartMapPath& path)
{
    // ImportPath matches the first four rows by their place, so their order is part of the format.
    // Coordinates are written without decimals, so a fraction of a position is not kept. The
    // running number is for readers of the file; the import does not use it.
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("name"), path.m_strName};
    rows << QStringList{QStringLiteral("id"), QString::number(path.id)};
    rows << QStringList{QStringLiteral("lengthft"), vx::FormatFixed(path.m_fLength, 4)};
    rows << QStringList{QStringLiteral("velocityftpersec"), vx::FormatFixed(path.m_fVelocity, 4)};
    int sequence = 0;
    for (const CChartMapCoord* c : path.m_coords.Items<CChartMapCoord>())
        rows << QStringList{QStringLiteral("coord"), QString::number(++sequence), QString::number(c->id),
                            vx::FormatFixed(c->m_fX, 0), vx::FormatFixed(c->m_fY, 0)};
    return rows;
}

bool CChartMap::ExportPath(const QString& fileName, const CChartMapPath& path)
{
    try {
        CCSVFile file(fileName, true);
        // an empty name is written as "" so that the row reads back with its two fields
        for (const QStringList& row : PathRows(path))
            file.WriteRow(row, true);
        // Closed inside the try block, so an exception on closing is reported like one from
        // writing.
        file.Close();
        return true;
    } catch (const CFileException& e) {
        vx::MessageBox(QStringLiteral("The path file %1 could not be written: %2").arg(fileName, e.Message()),
                       vx::MB_OK | vx::MB_ICONERROR);
        return false;
    }
}

CChartMapPath* CChartMap::ImportPath(const QString& fileName)
{
    // Owned here until the whole file has been accepted: a refusal on the way frees the path and
    // leaves the map unchanged.
    auto path = std::make_unique<CChartMapPath>();
    const auto refuse = [&](const QString& why) {
        vx::MessageBox(QStringLiteral("The path file %1 was not imported: %2").arg(fileName, why),
                       vx::MB_OK | vx::MB_ICONERROR);
        return nullptr;
    };
    try {
        CCSVFile file(fileName, false);
        QStringList fields;
        // Coordinates whose id is 0 in the file; the pointers stay owned by the path.
        std::vector<CChartMapCoord*> pending;
        int line = 0;   // in the file, blank lines included
        int row = 0;    // rows with fields: they are matched by their place
        while (file.ReadRow(fields)) {
            ++line;
            if (fields.isEmpty())
                continue;
            if (fields.size() < 2)
                return refuse(QStringLiteral("line %1 has fewer than two fields.").arg(line));
            const QString& key = fields[0];
            const auto is = [&](const char* name) { return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
            // The first four rows count by place: one with an unexpected key is ignored but still
            // takes its place, and the path keeps its default for that value.
            switch (row) {
            case 0:
                if (is("name"))
                    path->m_strName = fields[1];
                break;
            case 1:
                if (is("id"))
                    path->id = vx::ToInt(fields[1]);
                break;
            case 2:
                if (is("lengthft")) {
                    const double length = vx::ToDouble(fields[1]);
                    // A length that is zero, negative or not finite leaves the default. For the
                    // velocity, zero and negative values are accepted.
                    if (length > 0.0 && std::isfinite(length))
                        path->m_fLength = float(length);
                    path->UpdatePositionsPerFoot();
                }
                break;
            case 3:
                if (is("velocityftpersec")) {
                    const double velocity = vx::ToDouble(fields[1]);
                    if (std::isfinite(velocity))
                        path->m_fVelocity = float(velocity);
                    path->UpdatePositionsPerFoot();
                }
                break;
            default:
                if (is("coord") && fields.size() == 5) {
                    if (path->m_coords.GetCount() >= kMaxImportCoords)
                        return refuse(QStringLiteral("it holds more than %1 coordinates.").arg(kMaxImportCoords));
                    const double x = vx::ToDouble(fields[3]);
                    const double y = vx::ToDouble(fields[4]);
                    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxImportedPosition
                        || std::abs(y) > kMaxImportedPosition)
                        return refuse(QStringLiteral("line %1 holds a position out of range.").arg(line));
                    // In a row "coord,3,0,120,45" the id is 0, so the coordinate goes to 120, 45
                    // and its id is drawn after the last row, when the ids in use are known.
                    const qint32 id = vx::ToInt(fields[2]);
                    // -1 holds the place of an id drawn once every row is read
                    CChartMapCoord* c = path->AddCoord(id == 0 ? -1 : id, float(x), float(y), QString(), 0, 4);
                    if (id == 0)
                        pending.push_back(c);
                }
                break;
            }
            ++row;
        }
        for (CChartMapCoord* c : pending)
            c->id = 0;
        DrawMissingIds(*path, pending);
    } catch (const CFileException& e) {
        return refuse(e.Message());
    }

    // every path needs an id of at least 1: the selection finds paths by id
    if (path->id <= 0) {
        // Drawn against the ids in m_paths, which does not hold the new path yet.
        path->id = m_paths.GetUniqueRandomId(32000);
    } else if (m_paths.FindById(path->id)) {
        const int answer = vx::MessageBox(
            QStringLiteral("There is already a path with ID: %1. Would you like to auto-assign a new ID for this "
                           "imported path?")
                .arg(path->id),
            vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION);
        if (answer == vx::IDYES)
            path->id = m_paths.GetUniqueRandomId(32000);
    }
    m_bToldPathFiles = false;
    // Nothing below can refuse the file any more, so ownership passes to m_paths. The geometry is
    // updated before the canvas positions, as in MovePath.
    CChartMapPath* added = path.release();
    m_paths.AddTail(added);
    added->UpdateGeometry();
    UpdateCoordinatePositions();
    MarkForRender();
    return added;
}

// ---------------------------------------------------------------------------
// The kind's entry

CChartHelper* CreateMapHelper(CChart& chart, const RECT& rc)
{
    auto* map = new CChartMap;
    chart.ReplaceHelper(map);
    // Bitmap and plot are the same rectangle, so the map fills the chart without margins for axes
    // or scales.
    chart.m_rcBitmap = chart.m_rcPlot = rc;
    return map;
}

namespace {

// Sets the chart pointer but does not attach the helper, which is left to the caller;
// CreateMapHelper attaches through ReplaceHelper.
CChartHelper* MakeMap(CChart& chart)
{
    auto* map = new CChartMap;
    map->m_pChart = &chart;
    return map;
}

void SerializeMap(CChart& /*chart*/, CChartHelper& helper, CArchive& ar)
{
    static_cast<CChartMap&>(helper).Serialize(ar);
}

// A copy gets a default map, as a reopened project does: the content lives in path files.
bool CopyMap(CChart& destination, const CChart& source)
{
    // The source is asked for its kind only, and nothing of its paths, picture or view is taken
    // over.
    if (!source.HelperAs<CChartMap>())
        return false;
    if (!destination.HelperAs<CChartMap>())
        destination.ReplaceHelper(new CChartMap);
    return true;
}

void PlaceMap(CChart& chart, const ChartPlacement& at)
{
    const RECT rc = at.Centred(1000, 700);
    // MapName looks for this exact wording, so a change here has to be made there as well.
    chart.m_strTitle = QStringLiteral("Scaled Map (ID: %1)").arg(chart.id);
    CreateMapHelper(chart, rc);
    chart.Create(at.view, at.system, rc);
}

} // namespace

bool CChartMap::DemoStep(quint32)
{
    // Objects are advanced by the clock in milliseconds, not by the step number passed in, which
    // goes unused.
    AdvancePathObjects(double(vx::TickMs()));
    return true;
}

// palette picture 530: a closed path (ComponentPalette.cpp)
extern const ChartKindEntry kMapKind{.kind = CHART_MAP,
                                     .paletteLabel = "Dynamic Map",
                                     .create = &MakeMap,
                                     .serialize = &SerializeMap,
                                     .copy = &CopyMap,
                                     .paletteImage = 530,
                                     .place = &PlaceMap};
