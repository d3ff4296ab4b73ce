#include "workspace/bvxlinkView.h"

#include "document/bvxlinkDoc.h"
#include "drawing/ImageLists.h"
#include "drawing/TGraphics.h"
#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"
#include "model/System.h"
#include "platform/UiServices.h"
#include "workspace/MainFrame.h"

#include <QHostAddress>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QPaintEvent>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>

namespace {

// The machine's first IPv4 address that is not a loopback one; empty when none.
QString FirstAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    return QString();
}

} // namespace

CbvxlinkView::CbvxlinkView(CMainFrame* frame, QWidget* parent)
    : QWidget(parent), m_pMainFrame(frame), m_runControl(frame->Core())
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);   // palette entries (ViewDrop.cpp)
    setMouseTracking(true);   // chart helpers follow the pointer without a button (hover)
    // the simulation sender ends with the view it serves
    m_runControl.SetView(this);
    // only what the renderer presented is painted again
    m_display.SetPresentHandler([this] {
        const RECT& at = m_display.m_rcCanvas;
        update(m_display.PresentedRegion().translated(at.left, at.top));
    });
    m_overlay.SetAddress(FirstAddress());
    m_senderWatch.setSingleShot(true);
    m_senderWatch.setInterval(50);
    connect(&m_senderWatch, &QTimer::timeout, this, &CbvxlinkView::RenderAndPresent);
}

CbvxlinkView::~CbvxlinkView() = default;

CbvxlinkView* GetCanvasView(CMainFrame* frame)
{
    return frame ? frame->View() : nullptr;
}

bool CbvxlinkView::LiveRuns() const
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    return system && system->SimulationSenderRuns();
}

void CbvxlinkView::OnInitialUpdate()
{
    QSettings settings;
    int grid = settings.value(QStringLiteral("General/GridWidth"), CDisplay::kDefaultGridWidth).toInt();
    CDisplayTabMgr& tabs = m_pMainFrame->Core().m_displayTabMgr;
    if (CDisplayTab* tab = tabs.ResolveTab(tabs.m_nCurrentTabId)) {
        if (tab->m_extraData.m_nGridSpacing < CDisplay::kDefaultGridWidth)
            tab->m_extraData.m_nGridSpacing = CDisplay::kDefaultGridWidth;
        grid = tab->m_extraData.m_nGridSpacing;
    }
    m_display.SetGridWidth(grid);
    m_display.SetHitRecord(&m_hit);
    LayoutCanvas();
}

void CbvxlinkView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() <= kMinLayoutWidth)
        return;
    LayoutCanvas();
}

void CbvxlinkView::LayoutCanvas()
{
    if (!m_pMainFrame->IsFrameCreated())
        return;
    const RECT client{0, 0, width(), height()};
    const RECT overlay{0, 0, client.right, kOverlayHeight};
    const RECT canvas{0, m_overlay.m_bShown ? kCanvasTopWithOverlay : 0, client.right, client.bottom};
    if (!m_display.IsBound()) {
        m_display.Initialize(&m_pMainFrame->Core(), &m_fonts, &m_hit, canvas);
        m_fonts.CreateFonts();
    }
    m_display.SetHitRecord(&m_hit);
    if (!m_overlay.IsInitialized())
        m_overlay.Initialize(&m_pMainFrame->Core(), &m_fonts, overlay);
    m_display.Resize(canvas);
    m_overlay.Layout(overlay);
    update();
    RedrawAll();
}

void CbvxlinkView::UpdateOverlaySources()
{
    const CbvxlinkDoc* doc = m_pMainFrame->Document();
    m_overlay.SetProjectTitle(doc ? doc->GetProjectTitle() : QString());
}

void CbvxlinkView::RenderBuffers()
{
    if (!m_display.IsBound())
        return;
    m_display.Render();
    if (m_overlay.m_bShown) {
        // looked at before the panel reads the sender, so a loop that begins in
        // between is drawn by the next try
        FollowStartingSender();
        UpdateOverlaySources();
        m_overlay.Render();
    }
}

void CbvxlinkView::FollowStartingSender()
{
    constexpr int kTries = 40;   // two seconds
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    const CMyThread* sender = system ? system->GetSimulationSender() : nullptr;
    if (!sender || CStatusOverlay::ReadSender(sender).loopEntered || sender->HasEnded()) {
        m_nSenderWatchTries = 0;
        return;
    }
    if (sender != m_pWatchedSender) {   // a new sender gets its own tries
        m_pWatchedSender = sender;
        m_nSenderWatchTries = 0;
    }
    if (m_nSenderWatchTries >= kTries || m_senderWatch.isActive())
        return;
    ++m_nSenderWatchTries;
    m_senderWatch.start();
}

void CbvxlinkView::Present()
{
    // the overlay is shown by paintEvent with the canvas
    m_display.Present();
    update();
}

void CbvxlinkView::RedrawAll()
{
    if (LiveRuns()) {
        // the next live frame draws everything from fresh pictures
        m_display.InvalidateLive(true);
        return;
    }
    RenderAndPresent();
}

void CbvxlinkView::RenderLiveFrame()
{
    if (!m_display.IsBound())
        return;
    if (m_overlay.m_bShown) {
        UpdateOverlaySources();
        // only the part that changed is painted again (the window's paint is most of such
        // a tick): the run buttons' animation, a line whose figure moved
        if (m_overlay.RenderLive()) {
            const RECT& r = m_overlay.Rect();
            update(m_overlay.ChangedRect().translated(r.left, r.top));
        }
    }
    m_display.RenderLive();
}

void CbvxlinkView::RenderAndPresent()
{
    RenderBuffers();
    Present();
}

void CbvxlinkView::RenderBackground()
{
    m_display.RenderBackground();
}

void CbvxlinkView::ActivateTab(CDisplayTab* tab)
{
    if (!tab)
        return;
    m_pMainFrame->Core().m_displayTabMgr.m_nCurrentTabId = tab->id;
    const CDisplayTabExtraData& view = tab->m_extraData;
    m_display.m_crBackground = tab->m_crBackground;
    m_display.m_crGrid = view.m_crGrid;
    m_display.m_bShowGrid = view.m_bShowGrid;
    m_display.m_ptScroll = view.m_ptScroll;
    m_display.SetGridWidth(view.m_nGridSpacing);
    m_display.RenderBackground();
    RedrawAll();
}

void CbvxlinkView::LogDesignAction(const QString& text)
{
    m_pMainFrame->SetDocumentModified();
    m_pMainFrame->WriteOutput(vx::OUTPUT_DESIGN, text);
}

void CbvxlinkView::ShowLiveHint(const QString& text)
{
    constexpr int kLiveHintMs = 6000;
    if (QStatusBar* bar = m_pMainFrame->statusBar())
        bar->showMessage(text, kLiveHintMs);
}

void CbvxlinkView::ShowOverlay(bool shown)
{
    m_overlay.m_bShown = shown;
    LayoutCanvas();
}

void CbvxlinkView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // (the object layer is what the present buffer shows, at its size)
    const QImage& canvas = m_display.ObjectLayer();
    const RECT& at = m_display.m_rcCanvas;
    if (canvas.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    // the window colour only beside the canvas: a live frame's update lies on the canvas
    const QRect placed(QPoint(at.left, at.top), canvas.size());
    const QRegion beside = event->region() - placed;
    if (!beside.isEmpty()) {
        painter.setClipRegion(beside);
        painter.fillRect(rect(), palette().window());
        painter.setClipping(false);
    }
    if (m_overlay.m_bShown && !m_overlay.Buffer().isNull())
        painter.drawImage(QPoint(m_overlay.Rect().left, m_overlay.Rect().top), m_overlay.Buffer());
    m_display.ShowWithin(painter, placed.topLeft(), event->region());
}
