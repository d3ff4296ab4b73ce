/*
 * Runs an Xvfb server and the program under test as child processes, and gives tests the means to
 * look at and operate that display. RunOnVirtualDisplay starts the server before the test's
 * application; windows are then queried and screenshots taken through Xlib, while mouse and key
 * input goes through xdotool. AppUnderTest starts the program with settings of its own and
 * recognises its windows by process id and title. WaitFor is the common polling loop. Child
 * processes are prepared with EndsWithTest before they start, so they do not outlive a test that
 * is killed.
 */
#include "XSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/prctl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xkit {

namespace {

// Windows may vanish between listing and asking: such errors are expected, not fatal.
int IgnoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

// Either trace is enough: a server may have made one of the two and not yet the other.
bool DisplayInUse(int number)
{
    return QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
}

qint64 WindowPid(::Display* x, Window w)
{
    // With True the atom is looked up but not created, so None means that no client has used the
    // property on this server.
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(x, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// The kit's running children, for the signal handler (lock-free: it may run at any moment).
struct TrackedChild
{
    std::atomic<pid_t> pid{0};
    std::atomic<int> signal{0};
};
TrackedChild g_children[32];

// Claims the first free slot by exchanging 0 for the pid in one atomic step. With all 32 slots
// taken the child is not recorded, and the signal handler will not reach it.
void Track(pid_t pid, int signal)
{
    for (TrackedChild& child : g_children) {
        // Set anew for each slot, because a failed exchange overwrites it with the pid found
        // there.
        pid_t free = 0;
        if (child.pid.compare_exchange_strong(free, pid)) {
            child.signal = signal;
            return;
        }
    }
}

void Untrack(pid_t pid)
{
    for (TrackedChild& child : g_children) {
        pid_t mine = pid;
        if (child.pid.compare_exchange_strong(mine, 0))
            return;
    }
}

void EndChildrenAndDie(int signal)
{
    for (TrackedChild& child : g_children) {
        const pid_t pid = child.pid.load();
        const int theirs = child.signal.load();
        // A signal of 0 means that Track has claimed the slot but not stored the signal yet. A pid
        // of 0 must be left out, as kill would then address the whole process group.
        if (pid > 0 && theirs > 0)
            ::kill(pid, theirs);
    }
    // then the default: the test ends as the signal asked
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallSignalHandlers()
{
    // The static's initializer runs once, so any number of processes can be prepared while the
    // handlers are installed a single time.
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_handler = EndChildrenAndDie;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaction(signal, &action, nullptr);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

bool LockHeldBy(int number, qint64 pid)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    // The lock file holds the server's pid as padded text, hence the trimming. Text that is no
    // number converts to 0, which matches no running server.
    return lock.readAll().trimmed().toLongLong() == pid;
}

// Has to be called before the process starts, since the modifier takes effect in the new child.
// Two ways are combined: the kernel sends the signal when the parent dies, and the tracked list
// serves the handled signals. SIGTERM lets a child clean up, SIGKILL does not.
void EndsWithTest(QProcess& process, int signal)
{
    InstallSignalHandlers();
    const pid_t test = ::getpid();
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed;
    // nothing here may allocate or log.
    process.setChildProcessModifier([test, signal] {
        ::prctl(PR_SET_PDEATHSIG, signal);
        // the test died before the request took hold: nobody would send the signal now
        if (::getppid() != test)
            ::_exit(127);
    });
    // Kept apart from the process, because processId() is 0 again once it has ended and Untrack
    // needs the old value. A start that fails leaves it 0, so nothing is untracked.
    auto pid = std::make_shared<pid_t>(0);
    QObject::connect(&process, &QProcess::stateChanged, &process, [&process, signal, pid](QProcess::ProcessState state) {
        if (state == QProcess::Running) {
            *pid = pid_t(process.processId());
            Track(*pid, signal);
        } else if (state == QProcess::NotRunning && *pid) {
            Untrack(*pid);
            *pid = 0;
        }
    });
}

// The condition is tried before the deadline is looked at, so a deadline of 0 still gives one try.
// The time spent inside the condition is not cut short and can carry the wait past the deadline.
bool WaitFor(const std::function<bool()>& condition, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // qWait keeps the event loop running, so process output and state changes still arrive
        // during the wait.
        QTest::qWait(50);
    }
    return true;
}

QString AppPath()
{
    return QStringLiteral(VISTREL_APP_PATH);
}

VirtualDisplay::VirtualDisplay(QSize size) : m_size(size)
{
    // The handler holds for the whole process. Xlib's default one would end the test on the first
    // failed request, such as one for a window just closed.
    XSetErrorHandler(IgnoreXError);
    // SIGTERM: the server removes its lock file and socket, and the display number is free again
    EndsWithTest(m_server, SIGTERM);
}

VirtualDisplay::~VirtualDisplay()
{
    // The connection is closed while the server still runs; Xlib ends the process when it finds
    // its connection broken.
    if (m_x)
        XCloseDisplay(m_x);
    // The server gets 5 seconds to end by itself and remove its files; after that it is killed.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

// Tries the display numbers from 140 to 199 in turn. The check for a number in use is only a first
// filter, as another test can take the number before the server does; the lock decides.
bool VirtualDisplay::Start(QString* error)
{
    for (int number = 140; number < 200; ++number) {
        if (DisplayInUse(number))
            continue;
        const QString name = QStringLiteral(":%1").arg(number);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // A depth of 24 fits the way Grab takes the colours apart. With -noreset the server does
        // not reset itself when its last client disconnects.
        m_server.start(QStringLiteral("Xvfb"),
                       {name, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // A server that cannot be started at all would fail for the other numbers too, so the
        // search ends here.
        if (!m_server.waitForStarted(10000)) {
            *error = QStringLiteral("Xvfb could not start: %1").arg(m_server.errorString());
            return false;
        }
        const qint64 pid = m_server.processId();
        // ready when our server holds the lock and answers; another test may have won the number
        const QByteArray display = name.toLatin1();
        const bool up = WaitFor(
            [&] {
                // A server that has ended stops the wait with true but leaves m_x null, so the
                // next number is tried. While it runs without holding the lock, the result is
                // false and the wait goes on.
                if (m_server.state() == QProcess::NotRunning || !LockHeldBy(number, pid))
                    return m_server.state() == QProcess::NotRunning;
                m_x = XOpenDisplay(display.constData());
                return m_x != nullptr;
            },
            kStepDeadlineMs);
        if (up && m_x) {
            m_name = name;
            return true;
        }
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    *error = QStringLiteral("no free display number for Xvfb (140..199)");
    return false;
}

// A null area means the whole screen. For a part of it, the image's pixel (0, 0) is the area's
// corner, so positions found in it are not root coordinates.
QImage VirtualDisplay::Grab(const QRect& area) const
{
    const QRect screen(QPoint(0, 0), m_size);
    // Clipped because XGetImage fails for a rectangle that reaches beyond the screen. An area
    // wholly outside gives a null image.
    const QRect r = area.isNull() ? screen : (area & screen);
    if (!m_x || r.isEmpty())
        return QImage();
    XImage* image =
        XGetImage(m_x, DefaultRootWindow(m_x), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()), AllPlanes,
                  ZPixmap);
    if (!image)
        return QImage();
    QImage out(r.size(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < r.width(); ++x) {
            // XGetPixel takes care of the server's byte order and padding. The value 0x336699 is
            // taken apart into red 0x33, green 0x66 and blue 0x99.
            const unsigned long p = XGetPixel(image, x, y);
            line[x] = qRgb(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
        }
    }
    XDestroyImage(image);
    return out;
}

bool VirtualDisplay::Type(const QString& text) const
{
    return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// Starts one process for each call and waits for its end, so consecutive calls reach the server in
// order. A timeout, a crash and a nonzero exit code all give false.
bool VirtualDisplay::Xdotool(const QStringList& args) const
{
    QProcess tool;
    EndsWithTest(tool, SIGKILL);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Directs the input to the virtual server and not to the display the test was started from.
    env.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    return tool.waitForFinished(kStepDeadlineMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool VirtualDisplay::MoveTo(QPoint at) const
{
    // With --sync, xdotool returns only after the pointer has moved, so a click that follows does
    // not land at the old place.
    return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y())});
}

bool VirtualDisplay::Drag(QPoint from, QPoint to, int steps, int button) const
{
    const QString b = QString::number(button);
    if (!MoveTo(from) || !Xdotool({QStringLiteral("mousedown"), b}))
        return false;
    bool ok = true;
    for (int i = 1; i <= steps && ok; ++i) {
        QTest::qWait(100);
        // Computed from the start each time, so rounding does not add up. Over 100 pixels in 10
        // steps, the third step is at 30.
        ok = MoveTo(from + (to - from) * i / steps);
    }
    // the last position once more, after the program caught up with the steps
    QTest::qWait(300);
    // Moving to the position already held would cause no motion event, so the pointer goes one
    // pixel aside and back.
    ok = ok && MoveTo(to + QPoint(1, 0)) && MoveTo(to);
    QTest::qWait(300);
    // The button is released even after a failed move, or it would stay pressed for the steps that
    // follow; the failure is still returned.
    return Xdotool({QStringLiteral("mouseup"), b}) && ok;
}

bool VirtualDisplay::Click(QPoint at, int button) const
{
    return MoveTo(at) && Xdotool({QStringLiteral("click"), QString::number(button)});
}

bool VirtualDisplay::DoubleClick(QPoint at) const
{
    // Both clicks come from one xdotool run, since starting a second process between them could
    // exceed the double-click interval.
    return MoveTo(at) && Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                  QStringLiteral("1")});
}

bool VirtualDisplay::Key(const QString& key) const
{
    return Xdotool({QStringLiteral("key"), key});
}

QList<unsigned long> VirtualDisplay::Windows(qint64 pid) const
{
    QList<unsigned long> windows;
    if (!m_x)
        return windows;
    // Has the server process the requests sent so far before the windows are listed.
    XSync(m_x, False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Looks at the root window's direct children, which fits a server without a window manager: a
    // manager would put the program's windows inside frames.
    if (!XQueryTree(m_x, DefaultRootWindow(m_x), &root, &parent, &children, &count))
        return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // tooltips and popup menus pass by on their own: only windows a manager would frame
        if (!XGetWindowAttributes(m_x, children[i], &attributes) || attributes.map_state != IsViewable ||
            attributes.override_redirect)
            continue;
        if (WindowPid(m_x, children[i]) == pid)
            windows << children[i];
    }
    if (children)
        XFree(children);
    return windows;
}

// The exact form tells a message box, titled with the program's name alone, from the main window,
// whose title merely ends with that name. The first match in the server's order is returned.
unsigned long VirtualDisplay::FindWindow(qint64 pid, const QString& titleEnd, bool exact) const
{
    for (unsigned long window : Windows(pid)) {
        const QString title = WindowTitle(window);
        if (exact ? title == titleEnd : title.endsWith(titleEnd))
            return window;
    }
    return 0;
}

QString VirtualDisplay::WindowTitle(unsigned long window) const
{
    QString title;
    const Atom name = XInternAtom(m_x, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(m_x, "UTF8_STRING", True);
    if (name == None || utf8 == None)
        return title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of 4 bytes, so 1024 allows for titles of up to 4096 bytes.
    if (XGetWindowProperty(m_x, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return title;
}

QRect VirtualDisplay::WindowRect(unsigned long window) const
{
    XWindowAttributes attributes;
    if (!m_x || !XGetWindowAttributes(m_x, window, &attributes))
        return QRect();
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give the position relative to the parent window; translating the window's own
    // corner gives root coordinates, as used for screenshots and clicks.
    XTranslateCoordinates(m_x, window, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// Sends the message a window manager sends for the close button, so the program can still ask
// about unsaved changes. A true result means that the event was sent, not that the window closes.
bool VirtualDisplay::RequestClose(unsigned long window) const
{
    if (!m_x)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(m_x, window, False, NoEventMask, &event) != 0;
    // Sending only queues the event in Xlib's buffer; without the flush it could stay there, as no
    // reply is waited for.
    XFlush(m_x);
    return sent;
}

bool VirtualDisplay::ResizeWindow(unsigned long window, QSize size) const
{
    // X does not accept a width or height of 0.
    if (!m_x || size.isEmpty())
        return false;
    XResizeWindow(m_x, window, unsigned(size.width()), unsigned(size.height()));
    // The server has handled the request after this, but the program draws for the new size later,
    // so callers have to wait for that.
    XSync(m_x, False);
    return true;
}

unsigned long VirtualDisplay::FocusWindow() const
{
    if (!m_x)
        return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_x, &focus, &revert);
    // PointerRoot and None are special values and no windows; both become 0.
    return focus == PointerRoot || focus == None ? 0 : focus;
}

bool VirtualDisplay::WaitFocus(unsigned long window) const
{
    // A window of 0 is refused first, as it would equal the 0 that FocusWindow gives when no
    // window has the focus.
    return window != 0 && WaitFor([&] { return FocusWindow() == window; }, kStepDeadlineMs);
}

AppUnderTest::AppUnderTest(VirtualDisplay& display) : m_display(display)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    EndsWithTest(m_process, SIGKILL);
    // Collected as it arrives, so Output can still give the full text after the program has ended.
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
}

AppUnderTest::~AppUnderTest()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool AppUnderTest::Start(const QStringList& arguments, QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    // no update check after start: nothing from the network appears over the tested window
    QDir(m_dir.path()).mkpath(QStringLiteral("config/Varnhold Systems"));
    QFile settings(m_dir.filePath(QStringLiteral("config/Varnhold Systems/Varnhold Vistrel.conf")));
    // Written only when absent, so settings the program saved in this folder survive another
    // start.
    if (!settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("[%General]\nCheckUpdates=0\n");   // the group "General" is escaped
    // The runtime directory has to belong to the user alone, with mode 0700; Qt warns about other
    // permissions.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display.Name());
    // Overrides a platform plugin named in the test's own environment, since the windows must
    // appear on the X server.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // settings and recent files of its own, not the user's
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" VISTREL_LSAN_SUPPRESSIONS));
    m_process.setProcessEnvironment(env);
    // Files the program writes under relative paths land in its temporary folder.
    m_process.setWorkingDirectory(m_dir.path());
    m_process.start(AppPath(), arguments);
    if (!m_process.waitForStarted(kStepDeadlineMs)) {
        *error = QStringLiteral("%1 could not start: %2").arg(AppPath(), m_process.errorString());
        return false;
    }
    return true;
}

unsigned long AppUnderTest::WaitForMainWindow(int deadlineMs)
{
    unsigned long window = 0;
    WaitFor(
        [&] {
            // A program that has ended stops the wait at once and leaves the window 0, so a crash
            // at start does not cost the whole deadline.
            if (!IsRunning())
                return true;
            window = m_display.FindWindow(Pid(), QStringLiteral(" - Varnhold Vistrel"));
            return window != 0;
        },
        deadlineMs);
    return window;
}

unsigned long AppUnderTest::FocusedMessageBox() const
{
    // shown is not enough: on a busy machine the program moves the focus to the box a
    // while after it is mapped, and a key pressed meanwhile goes to the main window
    const unsigned long box = m_display.FindWindow(Pid(), QStringLiteral("Varnhold Vistrel"), true);
    return box != 0 && m_display.FocusWindow() == box ? box : 0;
}

unsigned long AppUnderTest::WaitForMessageBox(int deadlineMs)
{
    unsigned long box = 0;
    WaitFor(
        [&] {
            box = FocusedMessageBox();
            // The end of the program stops the wait too; the result is then 0, as on a timeout.
            return box != 0 || !IsRunning();
        },
        deadlineMs);
    return box;
}

bool AppUnderTest::WaitForMainWindowGone(int deadlineMs)
{
    // An ended program counts as a window gone, whatever its exit code; callers check that
    // separately.
    return WaitFor(
        [&] { return !IsRunning() || m_display.FindWindow(Pid(), QStringLiteral(" - Varnhold Vistrel")) == 0; },
        deadlineMs);
}

bool AppUnderTest::WaitForExit(int deadlineMs)
{
    return WaitFor([&] { return !IsRunning(); }, deadlineMs);
}

QByteArray AppUnderTest::Output()
{
    // Takes in what has not been signalled yet. The text is not cleared, so a later call returns
    // the earlier output as well.
    m_output += m_process.readAll();
    return m_output;
}

// The system libraries a program loads under X keep these past exit (as in
// lsan.supp, which the program under test is given): none is ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libfontconfig.so\n";
}

int RunOnVirtualDisplay(int argc, char** argv, const std::function<int()>& run)
{
    // the server comes before the application that connects to it, and outlives it
    VirtualDisplay display;
    QString error;
    if (!display.Start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Set before the application is made, because QApplication chooses its platform and connects
    // to the display in its constructor.
    qputenv("DISPLAY", display.Name().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Declared after the display and therefore destroyed before it, so its connection closes while
    // the server still runs.
    QApplication app(argc, argv);
    return run();
}

} // namespace xkit
