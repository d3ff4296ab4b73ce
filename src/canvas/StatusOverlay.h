#pragma once
// The strip of three status panels above the canvas: the program's link and run
// state (left), the current project with the run and demo-mode buttons (middle)
// and the companion program's state (right). Renders into its own buffer; the
// view shows Buffer() at Rect(). User-interface thread only; the states shown are
// written by worker threads and only read here.

#include "drawing/TGraphics.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class CFontSet;
class CFrameLinks;
class CMyThread;
class HitRecord;

struct StatusPanel
{
    RECT m_rect;
    QString m_strTitle;
    RECT m_rcTitle;
    RECT m_rcBody;
    int m_nTitleFormat = 0;   // 1: centred

    void Set(const RECT& rect, const QString& title);
};

// What the left panel shows for the simulation sender.
struct SenderLamp
{
    int lamp = 47;
    QString text;
};

// The simulation sender's state as read from its flags.
struct SenderState
{
    bool exists = false;
    bool loopEntered = false;
    bool waiting = false;
    bool paused = false;
    bool stopRequested = false;
    bool running = false;
    int passes = 0;
};

class CStatusOverlay
{
public:
    static constexpr int kHeight = 60;
    static constexpr int kWideFrom = 650;   // narrower overlays use the short labels
    static constexpr COLORREF kBackground = 0xF0F0F0;
    static constexpr COLORREF kTop = 0x3F342E;
    static constexpr COLORREF kBottom = 0x7E685C;
    // Hit types and results.
    static constexpr int HIT_DEMO = 41;
    static constexpr int HIT_RUN_RIGHT = 42;
    static constexpr int HIT_RUN_LEFT = 44;

    CStatusOverlay();

    // Binds the frame's links and the view's fonts, lays out and renders. Returns 0.
    int Initialize(CFrameLinks* frame, CFontSet* fonts, const RECT& rect);
    bool IsInitialized() const { return m_bInitialized; }
    // New buffer, panels and buttons for the rectangle (view coordinates), then a
    // render; 0 and nothing else for a rectangle with no width or height.
    int Layout(const RECT& rect);
    void Render();
    // The refresh tick's render: nothing when nothing the overlay shows changed, the
    // run buttons alone when only their animation moved, else the part where texts or
    // lamps changed. True when the buffer changed.
    bool RenderLive();
    // The part of the buffer the last render changed (all of it after Render).
    const QRect& ChangedRect() const { return m_changed; }
    // 0 outside; 1 (type 42), -1 (type 44) or -2 (type 41) with the overlay as the object.
    int HitTest(int x, int y, HitRecord& record);

    // The project title (its file name is shown) and the machine's first address
    // (empty: none), supplied by the view.
    void SetProjectTitle(const QString& title) { m_strProjectTitle = title; }
    void SetAddress(const QString& address) { m_strAddress = address; }

    // The left panel's sender line for a state; wide or short label.
    static SenderLamp SenderLine(const SenderState& state, double rate, bool wide);
    static SenderState ReadSender(const CMyThread* sender);

    const QImage& Buffer() const { return m_buffer; }
    const RECT& Rect() const { return m_rcOverlay; }
    const StatusPanel& Panel(int i) const { return m_panels[i]; }
    const RECT& RightRunButton() const { return m_rcRightRun; }
    const RECT& LeftRunButton() const { return m_rcLeftRun; }
    const RECT& DemoButton() const { return m_rcDemo; }
    bool IsWide() const { return m_rcBuffer.Width() >= kWideFrom; }
    // The texts and the lamps of the last render, in drawing order (for checks).
    const QStringList& RenderedTexts() const { return m_texts; }
    struct LampAt
    {
        int lamp;
        int x;
        int y;
    };
    const QList<LampAt>& RenderedLamps() const { return m_lamps; }
    // Each text the last render drew: the box it was given and the part of the
    // buffer its line covers (for checks; a text left out for want of room has none).
    struct TextAt
    {
        QString text;
        QRect box;
        QRect ink;
    };
    const QList<TextAt>& RenderedBoxes() const { return m_boxes; }
    // The run buttons' animation frames, shared by every overlay.
    static int RightFrame();
    static int LeftFrame();

    bool m_bShown = true;
    COLORREF m_crBackground = kBackground;

private:
    enum PanelIndex { PANEL_PRODUCT = 0, PANEL_COMPANION = 1, PANEL_PROJECT = 2 };
    void DrawPanels(QPainter& painter);
    void DrawProject(QPainter& painter);
    void DrawCompanion(QPainter& painter);
    void DrawProduct(QPainter& painter);
    // A pass over the panels: drawn, only measured (texts placed, nothing drawn) or
    // only listed (what would be shown, without measuring).
    enum Pass { DRAW, MEASURE, LIST };
    void RunPass(QPainter& painter, Pass pass);
    bool Measures() const { return m_pass != LIST; }
    bool Draws() const { return m_pass == DRAW; }
    // The full render, or only within the rectangle (the rest of the buffer kept).
    void RenderWithin(const QRect& within);
    // Where the texts and lamps of the measured pass differ from those shown, with the
    // room a line's ink may take past its box; empty when nothing differs.
    QRect DifferingArea() const;
    // What a text does when neither it nor its shorter form fits its rectangle.
    enum Overflow { CUT, DROP };
    // Records the label; draws it, or the shorter one where it does not fit, cut to the
    // rectangle or left out. The drawn line's place (empty when left out).
    QRect FittedText(QPainter& painter, const QString& text, const QString& shorter, const RECT& rect,
                     unsigned format, Overflow overflow = CUT);
    // Notes where a line drawn in the rectangle lands (empty: outside the buffer).
    QRect NoteInk(const QPainter& painter, const QString& shown, const RECT& rect, unsigned format);
    // Measured once per text and font: the same labels are placed on every render.
    int TextWidth(const QPainter& painter, const QString& text);
    QString Elided(const QPainter& painter, const QString& text, int width);
    // Where a line drawn in the box, measured at ink, may put pixels.
    static QRect Reach(const QRect& box, const QRect& ink);
    void Lamp(QPainter& painter, int lamp, int x, int y);
    bool Live() const;
    void DrawRunButton(QPainter& painter, int frame, const RECT& button, QImage& under, bool keepUnder);

    CFrameLinks* m_pFrame = nullptr;
    CFontSet* m_pFonts = nullptr;
    bool m_bInitialized = false;
    QImage m_buffer;
    RECT m_rcBuffer;
    RECT m_rcOverlay;
    StatusPanel m_panels[10];
    RECT m_rcLeftRun;
    RECT m_rcRightRun;
    RECT m_rcDemo;
    QString m_strProjectTitle;
    QString m_strAddress;
    QStringList m_texts;
    QList<LampAt> m_lamps;
    QList<TextAt> m_boxes;
    // Live ticks: a pass that only lists what would be shown, what the last render
    // showed, and the buffer under each run button (restored before a new frame of it).
    Pass m_pass = DRAW;
    // the listing and measuring passes paint here (clipped to nothing), begun once
    QImage m_probeImage;
    QPainter m_probe;
    QStringList m_shownTexts;
    QList<LampAt> m_shownLamps;
    QList<TextAt> m_shownBoxes;
    QRect m_changed;
    QRect m_within;   // the part a render draws (empty: all of it)
    QFont m_widthFont;
    QHash<QString, int> m_widths;
    QHash<QString, QString> m_elided;   // by text and width
    int m_nShownRight = -1;
    int m_nShownLeft = -1;
    QImage m_underRight;
    QImage m_underLeft;
};
