/*
 * Drives the program under test from outside, by matching screenshots against rendered pictures
 * and sending mouse and keyboard input to a virtual display. Open starts the program and records
 * the window, the canvas view and the lamp's place in root coordinates. The later clicks and
 * checks rely on these records, so Open has to succeed first, and Resize renews them after a size
 * change. Waits poll until a deadline, and failure comes back as a text, false, zero or a null
 * value. The free functions prepare project files, pick a UDP port and count focus steps in a
 * dialog of the test's own process.
 */
#include "ProgramWindow.h"

#include "ScreenChecks.h"
#include "drawing/ImageLists.h"
#include "model/DisplayTab.h"
#include "document/ComponentFactory.h"
#include "model/OutputTemplate.h"
#include "model/DisplayTabMgr.h"
#include "platform/Color.h"
#include "workspace/ComponentPalette.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUdpSocket>
#include <QWidget>

namespace xkit {

namespace {

constexpr int kLampOn = 50;
constexpr int kRibbonIcon = 32;
constexpr int kOtherTabLamp = 47;     // marks a tab of the strip not shown
constexpr int kTabLampOffset = 94;    // a tab's lamp, from the tab's left edge
constexpr int kShownTabLamp = 51;     // marks the tab shown

// The path starts at the source directory compiled into the test, so the icon is rendered from the
// source tree, independently of what the running program draws.
QString RibbonIcon(const char* name)
{
    return QStringLiteral(VISTREL_SOURCE_DIR "/../resources/ribbon/%1.svg").arg(QLatin1String(name));
}

} // namespace

ProgramWindow::ProgramWindow(VirtualDisplay& display)
    : m_display(display), m_app(std::make_unique<AppUnderTest>(display))
{
}

QString ProgramWindow::Open(const QString& project)
{
    // Kept before the start because Reopen copies the project files from this path's folder.
    m_project = project;
    QString error;
    if (!m_app->Start({project}, &error))
        return error;
    const unsigned long window = m_app->WaitForMainWindow();
    if (!window)
        return QStringLiteral("no main window: %1").arg(QString::fromLocal8Bit(m_app->Output()));
    m_windowRect = m_display.WindowRect(window);
    const bool shown = WaitFor(
        [&] {
            // Until the strip is drawn, FindCanvasView gives a null rectangle of width 0, which
            // fails the width test as well, so the polling simply goes on.
            m_view = FindCanvasView(m_display.Grab(), m_windowRect);
            return m_view.width() > CStatusOverlay::kWideFrom;
        },
        kStartDeadlineMs);
    if (!shown)
        return QStringLiteral("the status overlay did not show");
    // the sender's line is the last lamp the overlay draws
    const OverlayLayout layout(m_view.width());
    const auto& lamps = layout.overlay.RenderedLamps();
    if (lamps.isEmpty())
        return QStringLiteral("the overlay drew no lamps");
    // The overlay's lamp positions count from its own corner. With the view at (300, 150) and the
    // lamp at (900, 20), m_lamp becomes (1200, 170).
    m_lamp = m_view.topLeft() + QPoint(lamps.last().x, lamps.last().y);
    return QString();
}

// Copies from the folder of m_project, so whatever the ended program saved there is carried over.
// Open then makes the copy the new m_project, and a further Reopen continues from that one.
QString ProgramWindow::Reopen()
{
    // the ended program's folder goes with it: the files are copied first
    auto app = std::make_unique<AppUnderTest>(m_display);
    const QString copy = CopyExample(app->WorkDir(), QFileInfo(m_project).absolutePath());
    if (copy.isEmpty())
        return QStringLiteral("could not copy %1").arg(m_project);
    m_app = std::move(app);
    return Open(copy);
}

QPoint ProgramWindow::Canvas() const
{
    return m_view.topLeft() + QPoint(0, CbvxlinkView::kCanvasTopWithOverlay);
}

QRect ProgramWindow::RibbonArea() const
{
    // The area ends at the view's top edge, so an equal picture drawn lower on the canvas is not
    // taken for a ribbon button.
    return QRect(m_windowRect.topLeft(), QPoint(m_windowRect.right(), m_view.top()));
}

QString ProgramWindow::ClickRibbon(const char* icon)
{
    const QImage picture = IconPicture(RibbonIcon(icon), kRibbonIcon);
    // Reported at once: a null picture has no pixels to match and would use up the whole wait.
    if (picture.isNull())
        return QStringLiteral("no icon %1").arg(QLatin1String(icon));
    const QRect ribbon = RibbonArea();
    QPoint at;
    // an element shows in full colour once the update pass enabled it
    const bool found = WaitFor(
        [&] {
            at = FindPicture(m_display.Grab(), picture, ribbon);
            return !at.isNull();
        },
        kStepDeadlineMs);
    if (!found)
        return QStringLiteral("the ribbon shows no enabled %1 (screen in %2)")
            .arg(QLatin1String(icon), SaveScreen(QStringLiteral("ribbon-%1").arg(QLatin1String(icon))));
    // FindPicture gives the picture's top-left corner; half of 32 moves the click 16 pixels right
    // and down, to its middle.
    if (!m_display.Click(at + QPoint(kRibbonIcon / 2, kRibbonIcon / 2)))
        return QStringLiteral("xdotool could not click");
    return QString();
}

bool ProgramWindow::HomeShown(const QImage& shot) const
{
    // "Run" stands on Home alone: shown once Home is
    static const QImage run = IconPicture(RibbonIcon("id_button_startsim"), kRibbonIcon);
    return !FindPicture(shot, run, RibbonArea()).isNull();
}

// Tests only that the Run icon is absent, so something drawn over the icon counts as hidden too.
bool ProgramWindow::WaitHomeHidden()
{
    return WaitFor([&] { return !HomeShown(m_display.Grab()); }, kStepDeadlineMs);
}

QString ProgramWindow::ShowHomeCategory()
{
    // A click the program took while it was busy elsewhere, or a category brought forward
    // after it, gets another click.
    QDeadlineTimer deadline(kStepDeadlineMs);
    while (!deadline.hasExpired()) {
        // The test for Home and the search for the tab use the same shot, so both judge one state
        // of the screen.
        const QImage shot = m_display.Grab();
        if (HomeShown(shot))
            return QString();
        const int y = m_windowRect.top() + 12;
        // the "File" tab is filled with a strong blue; its label's light pixels sit inside it
        const auto blue = [&](int x) {
            const QColor c = shot.pixelColor(x, y);
            return c.blue() > c.red() + 80;
        };
        int x = m_windowRect.left();
        if (!blue(x + 2))
            return QStringLiteral("no File tab at the ribbon's left");
        int lastBlue = x;
        // Follows the blue tab to its right end, bridging gaps of up to 12 pixels that the label's
        // light pixels leave. With the window at x = 0 and blue up to 50, the loop stops at 63 and
        // the click goes to 80, in the next tab. The search is limited to 200 pixels.
        for (; x < m_windowRect.left() + 200; ++x)
            if (blue(x))
                lastBlue = x;
            else if (x - lastBlue > 12)
                break;
        if (!m_display.Click(QPoint(lastBlue + 30, y)))
            return QStringLiteral("xdotool could not click");
        // The result is not needed here: the loop grabs anew, and either finds Home or clicks
        // again while time is left.
        WaitFor([&] { return HomeShown(m_display.Grab()); }, 5000);
    }
    return QStringLiteral("the Home category did not show (screen in %1)")
        .arg(SaveScreen(QStringLiteral("ribbon-home")));
}

// The folder is created under the test's current directory. A later shot of the same name replaces
// the earlier one, so callers use a name for each kind of failure.
QString ProgramWindow::SaveScreen(const QString& name, const QRect& area)
{
    QDir().mkpath(QStringLiteral("e2e-shots"));
    const QString shot = QDir::current().filePath(QStringLiteral("e2e-shots/%1.png").arg(name));
    m_display.Grab(area).save(shot);
    return shot;
}

QString ProgramWindow::ShowOtherTab()
{
    const QRect strip(Canvas(), QSize(m_view.width(), CDisplayTabMgr::kTabHeight + 4));
    const QImage otherTab = ListPicture(vx::IMAGES_16, kOtherTabLamp);
    // The search goes row by row from the left, so with several lamps in one row this is the
    // leftmost tab not shown.
    const QPoint lamp = FindPicture(m_display.Grab(), otherTab, strip);
    if (lamp.isNull())
        return QStringLiteral("no other tab in the strip");
    // Taking the lamp offset away gives the tab's left edge, and half a tab width leads to its
    // middle: a lamp at x = 594 means an edge at 500. The 8 pixels move the click down from the
    // lamp's top row.
    if (!m_display.Click(lamp - QPoint(kTabLampOffset - CDisplayTabMgr::kTabWidth / 2, 0) + QPoint(0, 8)))
        return QStringLiteral("xdotool could not click");
    const bool shown = WaitFor(
        [&] {
            const QPoint now = FindPicture(m_display.Grab(), otherTab, strip);
            // The clicked tab loses its lamp and the one shown before gains it, so the first lamp
            // found has to be elsewhere. A null result is no success: the strip may be covered or
            // half drawn.
            return !now.isNull() && now != lamp;
        },
        kStepDeadlineMs);
    return shown ? QString() : QStringLiteral("the other tab did not come forward");
}

QString ProgramWindow::ClickTabStrip(int index, int count)
{
    // A strip that exists in the test alone. Filled with the same number of tabs and laid out for
    // the same width, it tells where the program put its own.
    CDisplayTabMgr strip;
    for (int i = 0; i < count; ++i)
        strip.AddTab(0, QString(), 0);
    strip.LayoutTabStrip(RECT{0, 0, m_view.width(), CDisplayTabMgr::kTabHeight * 4});
    const CDisplayTab* tab = index < count ? static_cast<const CDisplayTab*>(strip.m_tabs.GetAt(index)) : nullptr;
    // An index equal to count is valid and leaves tab null, which selects the new-tab button
    // below: with 3 tabs, 0 to 2 are tabs and 3 is the button.
    if (index < 0 || index > count)
        return QStringLiteral("no tab %1 of %2").arg(index).arg(count);
    const RECT r = tab ? tab->m_rcTab : strip.m_rcNewTabButton;
    const QRect onScreen(Canvas() + QPoint(strip.m_rcStrip.left, 0),
                         QSize(strip.m_rcNewTabButton.right - strip.m_rcStrip.left + 2, CDisplayTabMgr::kTabHeight));
    // a tab shown already (a project reopens on the tab it was saved on) stays as it is
    if (tab && PictureAt(m_display.Grab(), ListPicture(vx::IMAGES_16, kShownTabLamp),
                         Canvas() + QPoint(r.left + kTabLampOffset, r.top + 4)))
        return QString();
    // Taken before the click, so that even a very quick redraw differs from it.
    const QImage before = m_display.Grab(onScreen);
    if (!m_display.Click(Canvas() + QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)))
        return QStringLiteral("xdotool could not click");
    if (!WaitFor([&] { return m_display.Grab(onScreen) != before; }, kStepDeadlineMs))
        return QStringLiteral("the tab strip did not change on a click of slot %1").arg(index);
    return QString();
}

QPoint ProgramWindow::FindPaletteIcon(const QImage& icon, bool scroll)
{
    // Ends one pixel left of the view, so charts on the canvas cannot match the palette picture.
    const QRect panes(m_windowRect.topLeft(), QPoint(m_view.left() - 1, m_windowRect.bottom()));
    // the palette pane sits at the top of the panes, level with the status overlay
    const QPoint palette(panes.center().x(), m_view.top() + 60);
    QPoint at;
    // X reports the wheel as mouse buttons: 5 turns it down, 4 turns it up.
    int wheel = 5;   // down first; up once the list no longer moves
    WaitFor(
        [&] {
            const QImage shot = m_display.Grab();
            at = FindPicture(shot, icon, panes);
            if (at.isNull() && scroll) {
                // one step at a time, each waited for: a busy program must not be
                // scrolled past the entry before it has drawn it
                m_display.Click(palette, wheel);
                // Panes that stay the same for two seconds after a wheel step mean the end of the
                // list, so the direction turns round. The next round grabs the screen again and
                // searches before it scrolls further.
                if (!WaitFor([&] { return m_display.Grab(panes) != shot.copy(panes); }, 2000))
                    wheel = wheel == 5 ? 4 : 5;
            }
            return !at.isNull();
        },
        kStepDeadlineMs);
    // A null point is passed on unchanged; adding half the icon's size would make a failure look
    // like a position.
    return at.isNull() ? at : at + QPoint(icon.width() / 2, icon.height() / 2);
}

// The list in `before` has to be taken ahead of the action that opens the window, or the new
// window is already in it and is not reported. If several are new, the last one listed is
// returned.
unsigned long ProgramWindow::WaitNewWindow(const QList<unsigned long>& before)
{
    unsigned long window = 0;
    WaitFor(
        [&] {
            for (unsigned long w : m_display.Windows(m_app->Pid()))
                if (!before.contains(w))
                    window = w;
            return window != 0;
        },
        kStepDeadlineMs);
    return window;
}

bool ProgramWindow::Live() const
{
    // Compares at the recorded position without searching, so m_lamp must fit the present layout.
    // A covered lamp reads as not live.
    return PictureAt(m_display.Grab(), ListPicture(vx::IMAGES_16, kLampOn), m_lamp);
}

bool ProgramWindow::WaitLive(bool live)
{
    return WaitFor([&] { return Live() == live; }, kStepDeadlineMs);
}

QString ProgramWindow::AnswerNoAndWaitClosed(int withinMs)
{
    // The box is reported once it has the keyboard focus, so the key pressed next reaches it and
    // not the main window.
    if (!m_app->WaitForMessageBox())
        return QStringLiteral("no question to save the changed project");
    if (!m_display.Key(QStringLiteral("n")))
        return QStringLiteral("xdotool could not press a key");
    return WaitClosedAfterAnswer(withinMs);
}

bool ProgramWindow::WaitQuestionOrClosed(unsigned long& box)
{
    // a question counts once it holds the focus, where the answer's key goes
    box = 0;
    return WaitFor(
        [&] {
            box = m_app->FocusedMessageBox();
            // A deadline of 0 makes this a single look, so the outer wait goes on watching for
            // both outcomes. On success, a box of 0 means that the window has gone.
            return box != 0 || m_app->WaitForMainWindowGone(0);
        },
        kStepDeadlineMs);
}

QString ProgramWindow::AnswerNoIfAskedAndWaitClosed(int withinMs)
{
    unsigned long box = 0;
    if (!WaitQuestionOrClosed(box))
        return QStringLiteral("neither a question nor the window closed");
    if (box && !m_display.Key(QStringLiteral("n")))
        return QStringLiteral("xdotool could not press a key");
    return WaitClosedAfterAnswer(withinMs);
}

QString ProgramWindow::WaitClosedWithoutQuestion(int withinMs)
{
    unsigned long box = 0;
    if (!WaitQuestionOrClosed(box))
        return QStringLiteral("the window did not close");
    if (box) {
        // The question is answered although the check has failed already, so the program is not
        // left standing at it.
        m_display.Key(QStringLiteral("n"));
        return QStringLiteral("the program asked to save an unchanged project");
    }
    return WaitClosedAfterAnswer(withinMs);
}

QString ProgramWindow::WaitClosedAfterAnswer(int withinMs)
{
    QElapsedTimer closing;
    closing.start();
    // Waits longer than the limit where the step deadline allows, so a late close is told from
    // none. With a limit of 2000 ms and a close after 3100 ms, the next check can report the time
    // measured.
    if (!m_app->WaitForMainWindowGone(qMax(withinMs, kStepDeadlineMs)))
        return QStringLiteral("the window still shows %1 ms after the answer").arg(closing.elapsed());
    if (closing.elapsed() > withinMs)
        return QStringLiteral("the window went %1 ms after the answer, not within %2 ms")
            .arg(closing.elapsed())
            .arg(withinMs);
    // the process's own teardown (slow under the sanitizers on a busy machine) follows
    if (!m_app->WaitForExit(kStepDeadlineMs))
        return QStringLiteral("the program did not end");
    if (m_app->ExitCode() != 0)
        return QStringLiteral("exit code %1: %2")
            .arg(m_app->ExitCode())
            .arg(QString::fromLocal8Bit(m_app->Output().right(3000)));
    return QString();
}

QString ProgramWindow::Resize(QSize size)
{
    const unsigned long window = m_display.FindWindow(m_app->Pid(), QStringLiteral(" - Varnhold Vistrel"));
    if (!window)
        return QStringLiteral("no main window to resize");
    if (!m_display.ResizeWindow(window, size))
        return QStringLiteral("the window could not be resized");
    // the view reaches the window's right edge: laid out anew once the overlay's title
    // strip reaches the new edge
    const bool resized = WaitFor(
        [&] {
            // Asked anew in each round, because the server may have the new size before the
            // program has drawn for it.
            m_windowRect = m_display.WindowRect(window);
            const QImage screen = m_display.Grab();
            const QRect view = FindCanvasView(screen, m_windowRect);
            if (m_windowRect.size() != size || view.isNull())
                return false;
            m_view = view;
            // The view's right edge is derived from the window's rectangle and proves nothing
            // about drawing. Finding the strip's colour 4 pixels inside that edge shows that the
            // overlay has been painted at the new width.
            return ColourNear(screen, QPoint(view.right() - 4, view.top() + 2), vx::ToQColor(CStatusOverlay::kTop).rgb());
        },
        kStepDeadlineMs);
    if (!resized)
        return QStringLiteral("the window did not take the size %1 x %2").arg(size.width()).arg(size.height());
    const OverlayLayout layout(m_view.width());
    // The overlay's layout depends on the view's width, so the lamp's position is worked out again
    // for Live.
    m_lamp = m_view.topLeft() + QPoint(layout.overlay.RenderedLamps().last().x, layout.overlay.RenderedLamps().last().y);
    return QString();
}

QRect ProgramWindow::DropChartFromPalette(int image, QSize size, QPoint drop)
{
    const QImage icon = palette::IconFor(image, COMPONENT_CHART)
                            .pixmap(CListModels::kIconSize)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QRect panes(m_windowRect.topLeft(), QPoint(m_view.left() - 1, m_windowRect.bottom()));
    QPoint iconAt;
    const bool shown = WaitFor(
        [&] {
            iconAt = FindPicture(m_display.Grab(), icon, panes);
            return !iconAt.isNull();
        },
        kStepDeadlineMs);
    const QPoint canvas = Canvas();
    if (!shown || !m_display.Drag(iconAt + QPoint(CListModels::kIconSize / 2, CListModels::kIconSize / 2), drop))
        return QRect();
    // Uses the program's own rule for drops, which takes the position relative to the canvas's
    // corner.
    const POINT centre = CComponentFactory::DropPoint(drop.x() - canvas.x(), drop.y() - canvas.y(),
                                                      RECT{0, 0, 10000, 10000}, POINT{0, 0});
    // Computed, not looked up on the screen. For a 200 x 100 chart centred at (300, 250) on the
    // canvas, the rectangle starts at (200, 200) from the canvas's corner.
    return QRect(canvas + QPoint(centre.x - size.width() / 2, centre.y - size.height() / 2), size);
}

int TabsTo(QWidget& dialog, const QString& to, const QString& from)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Without an active window the application has no focus widget, and no presses could be
    // counted.
    if (!QTest::qWaitForWindowActive(&dialog))
        return -1;
    if (!from.isEmpty()) {
        QWidget* start = dialog.findChild<QWidget*>(from);
        if (!start)
            return -1;
        start->setFocus(Qt::TabFocusReason);
    }
    // The focus chain is a ring, so a control it does not contain would keep the loop going for
    // ever; 400 presses is the bound. If the focus starts on `to`, the result is 0.
    for (int presses = 0; presses < 400; ++presses) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return -1;
        if (focus->objectName() == to)
            return presses;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return -1;
}

// QFile::copy does not overwrite, so the folder must not hold these two names yet. The first
// failure ends the copying and gives an empty path.
QString CopyExample(const QString& folder, const QString& from)
{
    const QDir source(from.isEmpty() ? QStringLiteral(VISTREL_EXAMPLE_PROJECTS) : from);
    for (const char* name : {"example.bvxl", "flight-recording.csv"})
        if (!QFile::copy(source.filePath(QLatin1String(name)), QDir(folder).filePath(QLatin1String(name))))
            return QString();
    return QDir(folder).filePath(QStringLiteral("example.bvxl"));
}

// Binding to port 0 lets the system choose. The socket closes on return and releases the port for
// the caller, so the port should be used soon; a failed bind gives 0.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace xkit
