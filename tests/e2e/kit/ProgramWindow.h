#pragma once
// The program's main window as the end-to-end tests drive it: started on a
// project, its canvas view and the overlay's simulation lamp found on the screen,
// ribbon buttons clicked where their icons show, and the close answered.

#include "XSession.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>

class QWidget;

namespace xkit {

// The window closes within two seconds of the close (or of the answer to the question
// to save), whatever runs: every worker ends at once.
constexpr int kClosePromiseMs = 2000;

class ProgramWindow
{
public:
    explicit ProgramWindow(VirtualDisplay& display);

    AppUnderTest& App() { return *m_app; }
    // A new program (the previous one ends) in a folder of its own; projects are
    // copied there before Open.
    QString WorkDir() const { return m_app->WorkDir(); }
    // Starts it on the project and waits for the canvas; empty, or what went wrong.
    QString Open(const QString& project);
    // After the program ended: starts it anew on a copy of the project it had open
    // (with its recording) in a folder of its own, as Open does. Empty, or what went wrong.
    QString Reopen();
    QRect WindowRect() const { return m_windowRect; }
    QRect View() const { return m_view; }
    // The canvas's top-left corner in root coordinates.
    QPoint Canvas() const;

    // Clicks the ribbon button showing the icon (resources/ribbon/<name>.svg); it is
    // looked for until it shows enabled. Empty, or what went wrong.
    QString ClickRibbon(const char* icon);
    // Clicks the "Home" category's tab, right of the blue "File" tab at the ribbon's
    // left (a click on a window brings its own category forward), until Home shows.
    // Empty, or what went wrong.
    QString ShowHomeCategory();
    // Saves the screen, or the area of it, as e2e-shots/<name>.png in the test's folder,
    // for whoever reads a failure; returns the file's path.
    QString SaveScreen(const QString& name, const QRect& area = QRect());
    // Waits until Home gives way to another category, as a click on a window brings that
    // window's own forward: the sign that the program has taken the click. False when Home stays.
    bool WaitHomeHidden();
    // Clicks the first tab of the canvas's strip that is not shown (the strip marks
    // those with a lamp) and waits until it shows. Empty, or what went wrong.
    QString ShowOtherTab();
    // Clicks tab `index` of the canvas's strip of `count` tabs, or the strip's "+"
    // button when index is count, where the strip's own layout puts them for the
    // view's width, and waits until the strip shows something else. Empty, or what went wrong.
    QString ClickTabStrip(int index, int count);
    // The centre of the palette picture in the panes left of the canvas view, looked
    // for until it shows (turning the mouse wheel over the palette, as a user scrolls
    // to an entry below the shown ones, when `scroll`); null when it does not.
    QPoint FindPaletteIcon(const QImage& icon, bool scroll = false);
    // Waits for a top-level window of the program that is not among `before`; 0 when none came.
    unsigned long WaitNewWindow(const QList<unsigned long>& before);
    // The overlay's simulation lamp is on: "System is live".
    bool Live() const;
    bool WaitLive(bool live);
    // After a close request on a changed project: answers "No" to the question to
    // save it and checks that the window goes within `withinMs` of the answer (it goes
    // once every worker has ended) and that the program then ends cleanly. Empty, or
    // what went wrong. The tests of closing hold it to kClosePromiseMs; the others leave
    // it a step's time, as a crowded machine may be slow to close whatever is shown.
    QString AnswerNoAndWaitClosed(int withinMs = kStepDeadlineMs);
    // After a close request on an unchanged project: checks that the window goes
    // without a question to save, and that the program ends cleanly.
    QString WaitClosedWithoutQuestion(int withinMs = kStepDeadlineMs);
    // After a close request: answers "No" when the program asks to save, then checks
    // as above that the window goes and the program ends cleanly.
    QString AnswerNoIfAskedAndWaitClosed(int withinMs = kStepDeadlineMs);
    // Gives the main window a new size (the canvas view grows with it; the panes keep
    // theirs) and finds the view again. Empty, or what went wrong.
    QString Resize(QSize size);
    // Drags the palette entry showing the chart kind's picture (the palette's image
    // index) onto the canvas and drops it at the root position; returns the rectangle
    // in root coordinates where a chart of the size lands, null when the entry did not
    // show or the drag failed.
    QRect DropChartFromPalette(int image, QSize size, QPoint drop);

private:
    // The ribbon: the window's top down to the view (root coordinates).
    QRect RibbonArea() const;
    // Home is the category shown: its Run button is in the screen shot.
    bool HomeShown(const QImage& shot) const;
    QString WaitClosedAfterAnswer(int withinMs);
    // Waits for a question of the program (its message box, then in `box`) or for the
    // window to go; false when neither came.
    bool WaitQuestionOrClosed(unsigned long& box);

    VirtualDisplay& m_display;
    std::unique_ptr<AppUnderTest> m_app;
    QString m_project;
    QRect m_windowRect;
    QRect m_view;
    QPoint m_lamp;
};

// How many presses of Tab move the keyboard focus of the dialog from where it
// starts (or from the control named `from`) to the control named `to`: the dialog is
// shown in this process, made as the program makes it, and Tab pressed there, so the
// program's own focus chain is followed. -1 when Tab never reaches it.
int TabsTo(QWidget& dialog, const QString& to, const QString& from = QString());

// The example project and its recording (the examples', or those in `from`, a
// project saved by a test) copied to the folder; the project's path there, empty
// when they could not be copied.
QString CopyExample(const QString& folder, const QString& from = QString());

// A loopback UDP port free at the moment.
quint16 FreeUdpPort();

} // namespace xkit
