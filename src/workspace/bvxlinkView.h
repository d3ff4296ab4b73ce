#pragma once
// The design canvas: the same surface shows the panel being designed and, once
// started, the running panel. It owns the renderer, the shared fonts, the status
// overlay above the canvas and the hit record; paintEvent only shows what was
// last rendered (the overlay's buffer and the renderer's present buffer).

#include "canvas/Display.h"
#include "canvas/StatusOverlay.h"
#include "drawing/FontSet.h"
#include "document/LiveRunControl.h"
#include "model/HitRecord.h"

#include <QTimer>
#include <QWidget>

class CChart;
class CDisplayTab;
class CMainFrame;
class QMenu;
class QPrinter;
class CNode;
class COutputTemplate;

class CbvxlinkView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOverlayHeight = 60;
    static constexpr int kCanvasTopWithOverlay = 62;
    // Narrower sizes keep the previous layout.
    static constexpr int kMinLayoutWidth = 100;

    explicit CbvxlinkView(CMainFrame* frame, QWidget* parent = nullptr);
    ~CbvxlinkView() override;

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    bool IsLive() const { return m_runControl.IsLive(); }
    // "Run", "Exit", "Demo Mode", the refresh timer and the primary check boxes.
    CLiveRunControl& RunControl() { return m_runControl; }

    // First update: grid width from the profile ("General", "GridWidth", default 12),
    // a current tab's own width winning (below 12 raised to 12 and stored back).
    void OnInitialUpdate();
    // Splits the client area: overlay (top 60 px) and canvas (from 62, or 0 with the
    // overlay hidden); binds the renderer and overlay the first time; resizes them.
    void LayoutCanvas();
    // Renders the canvas and the overlay and presents them; nothing while live (the
    // refresh timer draws then).
    void RedrawAll();
    // The same without the live check (the refresh timer's tick).
    void RenderAndPresent();
    // The refresh timer's frame: the overlay, and the canvas's changed areas only.
    void RenderLiveFrame();
    // Shows what is rendered; RenderBuffers renders without showing.
    void Present();
    void RenderBuffers();
    void RenderBackground();
    // Makes the tab current and takes its colour, grid and scroll offset.
    void ActivateTab(CDisplayTab* tab);
    // The document is marked modified and the line goes to tab 1 of the activity log.
    void LogDesignAction(const QString& text);
    void ShowOverlay(bool shown);
    // Why something does nothing while live, on the status line for a few seconds.
    void ShowLiveHint(const QString& text);

    // The properties dialog of the first selected element of the type (a canvas hit
    // type: 25, 31, 70 or 72); OK applies it and redraws (ViewProperties.cpp).
    void DoProperties(int type);
    // What a chart's helper asked for after an event it took (ChartHelper.h): the
    // kind's dialog or chooser, by kind (ViewProperties.cpp).
    void OpenChartRequest(CChart& chart, int request);

    // Mouse and keys (ViewMouse.cpp, ViewKeys.cpp).
    // Brings the ribbon category of a canvas hit type forward (-1 the background).
    void ShowRibbonContext(int hitType);
    // The contextual ribbon controls show the first selected element of the family.
    void SyncGraphicRibbon();
    void SyncChartRibbon();
    void SyncInputWindowRibbon();
    void SyncOutputWindowRibbon();
    // The Delete key: asks, then deletes the selected windows and charts.
    void DeleteSelection();
    // A canvas context menu (319, 388, 442, 449, 472, 474) with its items' states;
    // the caller owns it. Null for an unknown id.
    QMenu* CreateCanvasMenu(int menuId);
    void ShowContextMenu(int menuId, const QPoint& globalPos);
    // The tab under the right click while its menu is open; null otherwise.
    CDisplayTab* MenuTab() const { return m_pMenuTab; }
    // A palette entry dropped at view point (x, y): the factory makes its component
    // at the grid-cut canvas point (ViewDrop.cpp). Null when nothing was made.
    CNode* DropPaletteItem(int x, int y, const COutputTemplate& entry);

    // Custom gallery and canvas utilities (ViewGallery.cpp). SaveCustomGauge asks for a
    // name and description, saves the component (category 31, 70, 25 or 72) and
    // refills the palettes.
    bool SaveCustomGauge(CNode* component, int category);
    void ArrangeSourcePanels();
    void ArrangeTargetPanels();
    // Selected charts, input windows and output windows go to the tab; graphics stay.
    void MoveSelectionToTab(qint32 tabId);
    bool SelectionHasCircularGauge() const;
    bool SelectionHasTextValue() const;
    bool SelectionHasValueOrRanged() const;

    // The canvas on a printer's page (ViewPrint.cpp): what DrawForPrint makes of the
    // page the printer offers. False when the printer took nothing (none at hand).
    bool PrintCanvas(QPrinter& printer);

    CDisplay& Display() { return m_display; }
    CStatusOverlay& Overlay() { return m_overlay; }
    CFontSet& Fonts() { return m_fonts; }
    HitRecord& Hit() { return m_hit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool LiveRuns() const;
    void UpdateOverlaySources();
    // The status panel names the simulation sender's state. A sender made moments ago
    // (a project just opened or made) has not begun its loop yet, and in design
    // nothing else draws the panel again: it is drawn again shortly, until the loop
    // has begun or a budget of tries is spent.
    void FollowStartingSender();
    void OnLButtonDown(const QPoint& p, Qt::KeyboardModifiers keys);
    void OnLButtonUp(const QPoint& p, Qt::KeyboardModifiers keys);
    void OnLButtonDblClk(const QPoint& p);
    void OnLeftDrag(const QPoint& p, Qt::KeyboardModifiers keys);
    void OnRightDrag(const QPoint& p);
    void OnRButtonDown(const QPoint& p, Qt::KeyboardModifiers keys);
    void OnRButtonUp(const QPoint& p);
    void SelectOnPress(int type, void* object, bool shift);
    // Hands a press on a chart to its helper; true when the helper took it.
    bool PressChartHelper(CChart* chart, const QPoint& p, unsigned flags);
    // Chart helpers and the pointer: the chart under a view point whose helper may
    // take events, a view point in a chart's own coordinates, whether a chart is
    // still on the canvas, and the step after a helper took an event.
    CChart* HelperChartAt(const QPoint& p);
    QPoint ChartPoint(const CChart& chart, const QPoint& p) const;
    bool OnCanvas(const CChart* chart) const;
    void AfterChartHelper(CChart& chart);
    void HoverChartHelper(const QPoint& p, unsigned flags);
    bool ChartHelperMenu(CChart& chart, const QPoint& p);
    // True when the press did something (a pad direction, a button, a slider step).
    bool PressLiveWindow(class COutputWindow* window, const QPoint& p, bool doubleClick);
    // A double click that opens nothing while live says why on the status line.
    void ShowLiveDoubleClickHint();
    void OnChar(const QString& text);
    // Escape: the selection is cleared and a band or drag under way ends.
    void CancelGesture();

    CMainFrame* m_pMainFrame;
    CDisplay m_display;
    CFontSet m_fonts;
    CStatusOverlay m_overlay;
    HitRecord m_hit;
    CChart* m_pChartCapture = nullptr;   // its helper took the press: drag and release go there
    CChart* m_pChartHover = nullptr;     // its helper has the pointer (hover)
    CLiveRunControl m_runControl;
    // The gesture under way: where the button went down, whether the pointer moved.
    QPoint m_ptButtonDown;
    bool m_bMoving = false;
    bool m_bMoved = false;        // something moved or resized: the release logs it
    CDisplayTab* m_pMenuTab = nullptr;   // the tab under a right click, while its menu is open
    double m_dStartRatio = 0.0;   // a graphic's aspect ratio at the start of a resize
    QTimer m_senderWatch;         // single shot: draws the panel again (FollowStartingSender)
    int m_nSenderWatchTries = 0;
    const void* m_pWatchedSender = nullptr;   // the sender the tries were spent on
};

// The main frame's active view when it is the canvas, else null.
CbvxlinkView* GetCanvasView(CMainFrame* frame);
