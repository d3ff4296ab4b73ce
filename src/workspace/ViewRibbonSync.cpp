// The contextual ribbon controls follow the first selected element of a family.
// A control that is missing or of another type is skipped.

#include "workspace/bvxlinkView.h"

#include "charts/Chart.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "model/System.h"
#include "platform/Color.h"
#include "workspace/InputWindowCommands.h"
#include "workspace/MainFrame.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"

#include <QComboBox>

namespace {

// A line chart's duration combo: the spans of its items, in order.
constexpr double kDurations[] = {1000, 2000, 5000, 10000, 15000, 20000, 25000, 30000, 60000};
// Compared with CChart::m_nKind. Charts of other kinds skip the kDurations lookup, so their
// duration combo keeps what it showed.
constexpr qint32 kLineChart = 8;

// One pass over the ribbon: a Sync function creates it as a local, each setter looks up its own
// control by id, and the end of the scope repaints the bar. The setters only write into controls
// and never touch the element.
class RibbonSync
{
public:
    explicit RibbonSync(CMainFrame* frame) : m_bar(frame->RibbonBar()) {}
    // Runs when the Sync function returns, after its last setter, so the whole pass asks for one
    // repaint of the bar.
    ~RibbonSync()
    {
        if (m_bar)
            m_bar->update();
    }
    void Colour(int id, COLORREF colour) const
    {
        if (auto* button = Find<CRibbonColorButton>(id))
            button->SetColor(vx::ToQColor(colour));
    }
    void Number(int id, int value) const
    {
        if (auto* edit = Find<CRibbonNumberEdit>(id))
            edit->SetEditText(QString::number(value));
    }
    void Face(int id, const QString& face) const
    {
        // findText gives -1 for a face the combo does not list. The combo then keeps its previous
        // face, because setCurrentIndex(-1) would blank it.
        if (auto* combo = Find<QComboBox>(id)) {
            const int index = combo->findText(face);
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
    }
    void Item(int id, int index) const
    {
        // The index comes straight from the model, so it is checked against the combo's own count.
        // With 9 items, 0 to 8 are accepted, and -1 or 9 leaves the combo alone.
        if (auto* combo = Find<QComboBox>(id); combo && index >= 0 && index < combo->count())
            combo->setCurrentIndex(index);
    }
    // The background gallery offers the faces of the window's face style.
    void Faces(int id, const CUDPGauge& w) const
    {
        if (auto* gallery = Find<CRibbonGallery>(id)) {
            // The gallery is refilled for this window's style before an item is shown, since
            // m_nFaceImage counts within that style's pictures.
            FillCircleFaceGallery(*gallery, w.m_nFaceStyle);
            ShowGalleryItem(*gallery, w.m_nFaceImage, CircleFacePictures(w.m_nFaceStyle == 0, kButtonPicture));
        }
    }
    void Border(int id, const CUDPGauge& w) const
    {
        if (auto* gallery = Find<CRibbonGallery>(id))
            ShowGalleryItem(*gallery, w.m_nBorderImage, CircleBorderPictures(kButtonPicture));
    }

private:
    static constexpr int kButtonPicture = 32;   // the large buttons' icon size
    // A null bar counts as a missing control, so the setters need no check of their own.
    template <typename T> T* Find(int id) const { return m_bar ? m_bar->FindByIDAs<T>(id) : nullptr; }
    CMyRibbonBar* m_bar;
};

} // namespace

void CbvxlinkView::SyncGraphicRibbon()
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    const auto* g = system ? system->m_graphicMgr.m_selection.FirstAs<CGraphic>() : nullptr;
    // Without a system or a selected graphic the function leaves before RibbonSync exists: the
    // controls keep their last values and nothing is repainted.
    if (!g)
        return;
    const RibbonSync sync(m_pMainFrame);
    sync.Colour(32812, g->m_crFill);
    sync.Colour(33235, g->m_crText);
    sync.Number(33234, g->m_nTextSize);
    sync.Number(33236, g->m_rect.left);
    // A graphic with its top at 130 shows 100, and one at 10 shows -20.
    sync.Number(33237, g->m_rect.top - 30);   // the y edit's origin lies 30 below the canvas top
    sync.Number(33239, g->m_rect.Width());
    sync.Number(33240, g->m_rect.Height());
    sync.Colour(33221, g->m_crLine);
    sync.Face(33057, g->m_strFontFace);
    sync.Number(33096, g->m_nLineWidth);
}

void CbvxlinkView::SyncChartRibbon()
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    const auto* c = system ? system->m_listSelectedCharts.FirstAs<CChart>() : nullptr;
    if (!c)
        return;
    const RibbonSync sync(m_pMainFrame);
    sync.Face(33156, c->m_strTitleFace);
    sync.Number(33158, c->m_nTitleFontSize);
    sync.Face(33157, c->m_strLegendFace);
    sync.Number(33159, c->m_nLegendFontSize);
    sync.Face(33188, c->m_strAxisFace);
    sync.Number(33189, c->m_nAxisFontSize);
    sync.Colour(33164, c->m_crTitle);
    sync.Colour(33192, c->m_crAxisText);
    sync.Colour(33165, c->m_crLegendText);
    sync.Colour(32813, c->m_crBackground);
    sync.Colour(33198, c->m_crPlotBackground);
    sync.Colour(33155, c->m_crGrid);
    // The span must equal a table entry exactly. A span of 5000 matches kDurations[2] and selects
    // item 2; 7000 matches none and the combo stays as it was.
    if (c->m_nKind == kLineChart)
        for (int i = 0; i < int(std::size(kDurations)); ++i)
            if (c->m_dTimeSpan == kDurations[i])
                sync.Item(33199, i);
}

void CbvxlinkView::SyncInputWindowRibbon()
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    const auto* w = system ? system->m_listSelectedInputWindows.FirstAs<CUDPGauge>() : nullptr;
    if (!w)
        return;
    const RibbonSync sync(m_pMainFrame);
    sync.Face(33107, w->m_strFontFace);
    sync.Faces(32850, *w);
    // Only a circular window with face style 0 updates the border gallery. For other windows it
    // keeps its earlier picture.
    if (w->m_nKind == INPUTWIN_CIRCULAR && w->m_nFaceStyle == 0)
        sync.Border(32851, *w);
    // The image number serves directly as the combo index, and Item ignores one that is out of
    // range.
    sync.Item(32852, w->m_nTickNumberImage);
    sync.Colour(32795, w->m_crText);
    sync.Colour(33103, w->m_crBackground);
    sync.Number(33114, w->m_nDecimals);
    sync.Number(33108, w->m_nFontSize);
}

void CbvxlinkView::SyncOutputWindowRibbon()
{
    const CSystem* system = m_pMainFrame->Core().m_pSystem;
    const auto* w = system ? system->m_listSelectedOutputWindows.FirstAs<COutputWindow>() : nullptr;
    if (!w)
        return;
    const RibbonSync sync(m_pMainFrame);
    sync.Number(32856, w->m_nDecimals);
    sync.Colour(32857, w->m_crText);
}
