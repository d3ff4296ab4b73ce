#pragma once
// Runs the real program on a virtual X display and drives it only from outside:
// an Xvfb server on a free display number, the vistrel executable started on it,
// its main window found by process id and title, real input events through
// xdotool (the XTEST extension), screenshots of the root window through
// XGetImage and the window manager's close request sent as a client message.
// Everything is waited for by polling with a deadline; the destructors end the
// program and the server, also when a check fails half-way. Whatever else ends the
// test (killed at CTest's time limit, an abort, SIGTERM), its server and program end
// with it: see EndsWithTest.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct _XDisplay;

namespace xkit {

// Generous: the tests run the sanitizer build on a shared machine.
constexpr int kStartDeadlineMs = 90000;
constexpr int kStepDeadlineMs = 30000;

// The process, once started, ends when the test process ends, however it ends: the
// child asks the kernel for `signal` when its parent dies (SIGKILL and aborts
// included), and the kit's handler of SIGTERM, SIGINT, SIGHUP and SIGQUIT sends it
// that signal before the test dies. Call before start(); the started process is
// tracked while it runs.
void EndsWithTest(QProcess& process, int signal);

// The X server of display `number` holds its lock file: the file names the process `pid`.
bool LockHeldBy(int number, qint64 pid);

// Polls the condition every 50 ms (events processed) until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int deadlineMs);

class VirtualDisplay
{
public:
    explicit VirtualDisplay(QSize size = QSize(1600, 1000));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts Xvfb on the first free display from 140 and connects; false with a reason.
    bool Start(QString* error);
    QString Name() const { return m_name; }
    qint64 ServerPid() const { return m_server.processId(); }
    QSize Size() const { return m_size; }

    // The screen (root window) as seen now, or the part of it in root coordinates.
    QImage Grab(const QRect& area = QRect()) const;
    // A press and release of the button at the root position (moves the pointer first).
    bool Click(QPoint at, int button = 1) const;
    bool MoveTo(QPoint at) const;
    // Two clicks of the first button in quick succession: a double click.
    bool DoubleClick(QPoint at) const;
    // The button pressed at `from`, the pointer moved to `to` in steps (a pause after
    // each, so the program sees a drag begin and follow) and released there.
    bool Drag(QPoint from, QPoint to, int steps = 10, int button = 1) const;
    // A key press and release (xdotool key names: "n", "Return") to the window with the input focus.
    bool Key(const QString& key) const;
    // The text typed, key by key, to the window with the input focus.
    bool Type(const QString& text) const;
    // The process's top-level windows shown now (tooltips and popup menus left out).
    QList<unsigned long> Windows(qint64 pid) const;
    // The top-level window of the process whose title ends with the text (is the text,
    // when exact); 0 when none is shown.
    unsigned long FindWindow(qint64 pid, const QString& titleEnd, bool exact = false) const;
    // Its rectangle in root coordinates (null when gone).
    QRect WindowRect(unsigned long window) const;
    QString WindowTitle(unsigned long window) const;
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
    bool RequestClose(unsigned long window) const;
    // Gives the window a new size, as a window manager does when the user drags its corner.
    bool ResizeWindow(unsigned long window, QSize size) const;
    // The window with the input focus, where keys go (0: none). The program moves the
    // focus to a dialog it shows: wait for that before typing into it (WaitFocus).
    unsigned long FocusWindow() const;
    // Waits until the window has the input focus; false when it is 0 or not in time.
    bool WaitFocus(unsigned long window) const;

private:
    bool Xdotool(const QStringList& args) const;

    QSize m_size;
    QString m_name;
    QProcess m_server;
    _XDisplay* m_x = nullptr;
};

// The vistrel executable on a virtual display, in a working folder and settings of its own.
class AppUnderTest
{
public:
    explicit AppUnderTest(VirtualDisplay& display);
    ~AppUnderTest();

    bool Start(const QStringList& arguments, QString* error);
    qint64 Pid() const { return m_process.processId(); }
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString WorkDir() const { return m_dir.path(); }
    // Waits for the main window ("... - Varnhold Vistrel") and returns it (0: none in time).
    unsigned long WaitForMainWindow(int deadlineMs = kStartDeadlineMs);
    // Waits for a message box of the program (titled with its name) holding the input
    // focus, so that the keys of an answer reach it; 0 when none in time.
    unsigned long WaitForMessageBox(int deadlineMs = kStepDeadlineMs);
    // The message box shown now if it holds the input focus; 0 otherwise.
    unsigned long FocusedMessageBox() const;
    // Waits until the main window is no longer shown (the program closes it only after
    // every worker thread has ended) or the process ended; false at the deadline.
    bool WaitForMainWindowGone(int deadlineMs);
    // Waits for the process to end; false when it still runs at the deadline.
    bool WaitForExit(int deadlineMs);
    int ExitCode() const { return m_process.exitCode(); }
    QByteArray Output();

private:
    VirtualDisplay& m_display;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
};

// The path of the vistrel executable this build made.
QString AppPath();

// Runs a test of real widgets on a virtual display of its own: starts the X server,
// makes the application on it (the xcb platform) and returns what `run` returns
// (QTest::qExec of the test object it makes), or 1 when no server starts.
int RunOnVirtualDisplay(int argc, char** argv, const std::function<int()>& run);

} // namespace xkit
