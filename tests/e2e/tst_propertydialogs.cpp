// Property dialogs in design mode, driven with real X events: a double click on
// an input window, a graphic and an output window of the example opens a new
// top-level window of the program over the canvas, Escape closes it again and
// the main window stays; the project on disk is left as it was. Charts have no
// dialog of their own yet and are left out.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/System.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace xkit;

namespace {

// Where to double-click each element, canvas coordinates.
struct ElementPlaces
{
    QPoint dial;     // first tab
    QPoint button;   // the command tab
    QPoint graphic;  // the same tab as the button
};

QRect PropertyDialogsRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The canvas hits input windows first, then output windows, charts and graphics.
enum Family { Input, Output, Chart, Graphic };

struct Placed
{
    Family family;
    qint32 tab;
    QRect rect;
};

// An element's centre, when no other element of its family or of one hit before
// it covers that point on its tab.
bool ClearCentre(const QList<Placed>& all, const Placed& own, QPoint& out)
{
    const QPoint centre = own.rect.center();
    for (const Placed& other : all)
        if (other.tab == own.tab && other.family <= own.family && other.rect != own.rect &&
            other.rect.contains(centre))
            return false;
    out = centre;
    return true;
}

bool ReadPlaces(const QString& path, ElementPlaces& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    CSystem& system = f.doc->System();
    QList<Placed> all;
    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
        all.append({Input, w->m_nTabId, PropertyDialogsRect(w->m_rcWindow)});
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
        all.append({Output, w->m_nTabId, PropertyDialogsRect(w->m_rect)});
    for (CChart* chart : system.m_listCharts.Items<CChart>())
        all.append({Chart, chart->TabId(), PropertyDialogsRect(chart->m_rcChart)});
    for (CGraphic* g : system.m_graphicMgr.m_graphics.Items<CGraphic>())
        all.append({Graphic, g->m_nTabId, PropertyDialogsRect(g->m_rect)});

    for (CUDPGauge* w : system.m_listInputWindows.Items<CUDPGauge>())
        if (w->m_nKind == INPUTWIN_CIRCULAR && w->m_nTabId == 0 &&
            ClearCentre(all, {Input, 0, PropertyDialogsRect(w->m_rcWindow)}, out.dial))
            break;
    qint32 commandTab = -1;
    for (COutputWindow* w : system.m_listOutputWindows.Items<COutputWindow>())
        if (w->m_nKind == OUTPUTWIN_BUTTON && w->m_nTabId != 0 &&
            ClearCentre(all, {Output, w->m_nTabId, PropertyDialogsRect(w->m_rect)}, out.button)) {
            commandTab = w->m_nTabId;
            break;
        }
    for (CGraphic* g : system.m_graphicMgr.m_graphics.Items<CGraphic>())
        if (g->m_nTabId == commandTab && ClearCentre(all, {Graphic, commandTab, PropertyDialogsRect(g->m_rect)}, out.graphic))
            break;
    return !out.dial.isNull() && !out.button.isNull() && !out.graphic.isNull();
}

} // namespace

class TestPropertyDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void doubleClickOpensDialogs();

private:
    // Double-clicks the canvas point, waits for a new top-level window over a
    // changed screen, saves its picture as <name>.png, and closes it with Escape.
    // Empty, or what went wrong.
    QString OpenAndEscape(QPoint canvasPoint, const QString& name);

    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
};

void TestPropertyDialogs::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

QString TestPropertyDialogs::OpenAndEscape(QPoint canvasPoint, const QString& name)
{
    const qint64 pid = m_program->App().Pid();
    const QList<unsigned long> before = m_display.Windows(pid);
    const QImage canvas = m_display.Grab();
    if (!m_display.DoubleClick(m_program->Canvas() + canvasPoint))
        return QStringLiteral("xdotool could not double-click");
    unsigned long dialog = 0;
    const bool opened = WaitFor(
        [&] {
            for (unsigned long window : m_display.Windows(pid))
                if (!before.contains(window))
                    dialog = window;
            return dialog != 0;
        },
        kStepDeadlineMs);
    if (!opened)
        return QStringLiteral("no dialog for the %1").arg(name);
    QRect area;
    QImage shot;
    // shown once it is drawn: its area no longer shows what the canvas showed there
    const bool drawn = WaitFor(
        [&] {
            area = m_display.WindowRect(dialog).intersected(QRect(QPoint(0, 0), m_display.Size()));
            if (area.isEmpty() || area.size() == m_program->WindowRect().size())
                return false;
            shot = m_display.Grab(area);
            return shot != canvas.copy(area);
        },
        kStepDeadlineMs);
    if (!drawn)
        return QStringLiteral("the %1's dialog did not show over the canvas").arg(name);
    if (!shot.save(QDir(m_program->WorkDir()).filePath(name + QStringLiteral(".png"))))
        return QStringLiteral("could not save the %1's dialog picture").arg(name);
    if (!m_display.WaitFocus(dialog))
        return QStringLiteral("the %1's dialog did not take the focus").arg(name);
    if (!m_display.Key(QStringLiteral("Escape")))
        return QStringLiteral("xdotool could not press a key");
    if (!WaitFor([&] { return !m_display.Windows(pid).contains(dialog); }, kStepDeadlineMs))
        return QStringLiteral("the %1's dialog did not close on Escape").arg(name);
    if (m_display.Windows(pid) != before)
        return QStringLiteral("the program's windows changed after the %1's dialog").arg(name);
    return QString();
}

void TestPropertyDialogs::doubleClickOpensDialogs()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    const QString project = CopyExample(m_program->WorkDir());
    QVERIFY(!project.isEmpty());
    ElementPlaces places;
    QVERIFY2(ReadPlaces(project, places), "the example lacks a dial, a command button or a graphic beside it");
    const QString opened = m_program->Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    QVERIFY(!m_program->Live());

    QCOMPARE(OpenAndEscape(places.dial, QStringLiteral("dial")), QString());
    QCOMPARE(m_program->ShowOtherTab(), QString());
    QCOMPARE(OpenAndEscape(places.graphic, QStringLiteral("graphic")), QString());
    QCOMPARE(OpenAndEscape(places.button, QStringLiteral("button")), QString());
    QVERIFY(!m_program->Live());

    QCOMPARE(m_program->ShowHomeCategory(), QString());
    QCOMPARE(m_program->ClickRibbon("id_button_exitlivelink"), QString());
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
    // nothing was written to the project
    QFile copy(project);
    QFile original(QStringLiteral(VISTREL_EXAMPLES_DIR "/example.bvxl"));
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == original.readAll());
}

QTEST_MAIN(TestPropertyDialogs)
#include "tst_propertydialogs.moc"
