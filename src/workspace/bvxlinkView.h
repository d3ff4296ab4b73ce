#pragma once
// The design canvas: the same surface shows the panel being designed and, once
// started, the running panel. It owns the renderer, the shared fonts, the status
// overlay above the canvas and the hit record; paintEvent only shows what was
// last rendered (the overlay's buffer and the renderer's present buffer).

#include "canvas/Display.h"
#include "canvas/StatusOverlay.h"
#include "display/FontSet.h"
#include "document/LiveRunControl.h"
#include "model/HitRecord.h"

#include <QWidget>

class CDisplayTab;
class CMainFrame;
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
    // Shows what is rendered; RenderBuffers renders without showing.
    void Present();
    void RenderBuffers();
    void RenderBackground();
    // Makes the tab current and takes its colour, grid and scroll offset.
    void ActivateTab(CDisplayTab* tab);
    // The document is marked modified and the line goes to tab 1 of the activity log.
    void LogDesignAction(const QString& text);
    void ShowOverlay(bool shown);

    // The properties dialog of the first selected element of the type (a canvas hit
    // type: 25, 31, 70 or 72); OK applies it and redraws (ViewProperties.cpp).
    void DoProperties(int type);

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

    CDisplay& Display() { return m_display; }
    CStatusOverlay& Overlay() { return m_overlay; }
    CFontSet& Fonts() { return m_fonts; }
    HitRecord& Hit() { return m_hit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool LiveRuns() const;
    void UpdateOverlaySources();

    CMainFrame* m_pMainFrame;
    CDisplay m_display;
    CFontSet m_fonts;
    CStatusOverlay m_overlay;
    HitRecord m_hit;
    CLiveRunControl m_runControl;
};

// The main frame's active view when it is the canvas, else null.
CbvxlinkView* GetCanvasView(CMainFrame* frame);
