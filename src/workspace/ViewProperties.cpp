// The properties dialogs reached from the canvas, by element type and kind. The
// dialogs edit a settings record or a working copy; what they confirmed is applied
// here (document/PropertiesApply.h), and every dialog, confirmed or not, ends with
// the same step: counts, tree, document modified, canvas redrawn.

#include "workspace/bvxlinkView.h"

#include "charts/Chart.h"
#include "dialogs/charts/ChartDialogs.h"
#include "charts/ChartCondition.h"
#include "dialogs/charts/dlgChartCondition.h"
#include "dialogs/charts/dlgTimeline.h"
#include "display/GaugeProperties.h"
#include "display/GaugeThresholds.h"
#include "display/Graphic.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "dialogs/display/dlgInputWindowStack.h"
#include "dialogs/display/PropertyDialogs.h"
#include "document/PropertiesApply.h"
#include "model/ModelLock.h"
#include "model/SensorDataLogger.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "platform/UiServices.h"
#include "dialogs/visuals/dlgChartMap.h"
#include "dialogs/visuals/dlgCustomGauge.h"
#include "dialogs/visuals/dlgChartIMUGestures.h"
#include "dialogs/visuals/dlgChartThermal.h"
#include "workspace/MainFrame.h"
#include "workspace/SourceTargetEditing.h"

namespace {

// Walks the graphics in the manager's own order and stops at the first one whose m_bSelected flag
// is set, so with two selected graphics the earlier one wins. Null means that none is selected,
// and the caller must test for it.
CGraphic* FirstSelectedGraphic(const CSystem& system)
{
    for (CGraphic* graphic : system.m_graphicMgr.m_graphics.Items<CGraphic>())
        if (graphic->m_bSelected)
            return graphic;
    return nullptr;
}

void NotAvailable()
{
    vx::MessageBox(QStringLiteral("not available"), vx::MB_OK | vx::MB_ICONINFORMATION);
}

// The last member is true when the face has a path. A face with an empty path still passes on its
// name and extension, but with the flag false. The braces fill PictureChoice by position, so the
// order of its members matters here.
PictureChoice FaceOf(const ButtonFace& face)
{
    return PictureChoice{face.strPath, face.strName, face.strExt, !face.strPath.isEmpty()};
}

// ---- input windows

void InputWindowProperties(QWidget* parent, CMainFrameCore& core, CUDPGauge& window)
{
    // The dialogs below edit this record, not the window. Cancelling therefore drops the record,
    // and the window keeps the settings it had.
    CGaugeProperties settings;
    {
        // The inner block releases the model lock before a dialog opens. A dialog waits for the
        // user, and holding the lock that long would stall other code waiting for it. The false
        // passed to ExchangeSettings selects the direction from window to record.
        vx::ModelLocker lock(vx::ModelLock());
        window.ExchangeSettings(false, settings);
    }
    switch (window.m_nKind) {
    case INPUTWIN_STACK:
        if (EditStackWindowProperties(parent, core, window, settings)) {
            {
                // subscribing again makes the rows anew: what they carry is put back
                vx::ModelLocker lock(vx::ModelLock());
                // The rows are captured before ApplyInputWindow and put back after it, all under
                // one lock, so other code that takes the model lock cannot meet the window with
                // its rows rebuilt but not yet restored. Capturing after the apply would be too
                // late.
                const StackRowsKept kept = KeepStackRows(window);
                props::ApplyInputWindow(core, window, settings);
                RestoreStackRows(window, kept);
            }
            // Runs after a confirmed change and outside the lock. It shows again whichever source
            // is already on display, so the selection there stays the same.
            core.ShowSource(core.ShownSource());
        }
        break;
    case INPUTWIN_PITCHROLL:
        if (EditPitchRollProperties(parent, core, window, settings))
            props::ApplyPitchRoll(core, window, settings);
        break;
    case INPUTWIN_ORIENTATION3D:
        if (EditOrientationProperties(parent, core, window, settings))
            props::ApplyOrientation(core, window, settings);
        // Posted whether the dialog was confirmed or cancelled, since it stands outside the if.
        core.PostSensorActivity();
        break;
    case INPUTWIN_RANGED_VALUE: {
        // Thresholds are edited in a local object as well. A window that has none yet starts the
        // dialog from a default-constructed set, and the window receives it only through
        // ApplyRangedWindow after confirmation.
        CGaugeThreshold thresholds;
        if (window.m_pThreshold)
            thresholds.CopyFrom(window.m_pThreshold);
        bool transparent = window.m_bTransparent;
        if (EditRangedWindowProperties(parent, core, window, settings, thresholds, transparent))
            props::ApplyRangedWindow(core, window, settings, thresholds, transparent);
        break;
    }
    case INPUTWIN_DATALOG:
        // nothing while the system is live; the log file stays closed while the dialog is open
        OpenDataLogProperties(core, &window, parent);
        break;
    // Kinds without a case of their own get the general input window dialog. Output windows
    // differ: their default opens nothing.
    default:
        if (EditInputWindowProperties(parent, core, window, settings))
            props::ApplyInputWindow(core, window, settings);
        break;
    }
    props::AfterInputWindow(core);
}

// ---- output windows

void OutputWindowProperties(QWidget* parent, CMainFrameCore& core, COutputWindow& window)
{
    // A data marker is edited directly on the window, with no working copy and no apply step.
    // Because it returns early, it has to make its own AfterOutputWindow call.
    if (window.m_nKind == OUTPUTWIN_DATAMARKER) {
        EditDataMarkerProperties(parent, window);
        props::AfterOutputWindow(core);
        return;
    }
    COutputWindow copy;
    {
        vx::ModelLocker lock(vx::ModelLock());
        // Despite the method's name, the data goes from window into copy when the first argument
        // is false. The dialogs below then work on copy.
        window.CopyFrom(false, copy);
    }
    // Set only by the kinds whose edits are fully held in copy. Image button and switch leave it
    // false, because they carry extra data and call their own apply function; setting it there
    // would apply the window a second time.
    bool confirmed = false;
    switch (window.m_nKind) {
    case OUTPUTWIN_NONE:
    case OUTPUTWIN_COMMAND:
    case OUTPUTWIN_BUTTON: confirmed = EditOutputWindowProperties(parent, core, copy); break;
    case OUTPUTWIN_FOURWAY: confirmed = EditFourWayProperties(parent, core, copy); break;
    case OUTPUTWIN_SLIDER: confirmed = EditSliderProperties(parent, core, copy); break;
    case OUTPUTWIN_IMAGEBUTTON: {
        PictureChoice up, down;
        // Without an image button object both choices stay as constructed, and the dialog starts
        // with no pictures picked.
        if (window.m_pImageButton) {
            up = FaceOf(window.m_pImageButton->m_normal);
            down = FaceOf(window.m_pImageButton->m_pressed);
        }
        if (EditImageButtonProperties(parent, core, copy, up, down))
            props::ApplyImageButton(core, window, copy, up, down);
        break;
    }
    case OUTPUTWIN_SWITCH: {
        // Filled by position from the window's present binding, so the order of these five values
        // must match the members of SensorBinding. The dialog gets this local binding, and
        // ApplySwitch hands it on after confirmation.
        SensorBinding binding{window.m_nSourceId, window.m_nSensorExtId, window.m_nSensorId, window.m_nElementIndex,
                              window.m_strSensorText};
        if (EditSwitchProperties(parent, core, copy, binding))
            props::ApplySwitch(core, window, copy, binding);
        break;
    }
    default:   // bridges and kinds without a dialog
        break;
    }
    if (confirmed)
        props::ApplyOutputWindow(core, window, copy);
    props::AfterOutputWindow(core);
}

// ---- charts

// The monitor takes the dialog's copy under the chart's lock, then subscribes the
// chart to the element of every test, the test's id riding with each value.
void ConditionProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    auto* monitor = chart.HelperAs<CChartCondition>();
    // A chart whose helper is not a condition monitor gets no dialog.
    if (!monitor)
        return;
    CdlgChartCondition dialog(monitor, core.m_dataSourceMgr, core.m_dataTargetMgr, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    monitor->CopyFrom(dialog.Working());
    monitor->m_bEnabled = dialog.Working().m_bEnabled;
    // Must follow the copy into the monitor: the bindings are made from the monitor's tests, so
    // running it earlier would subscribe the chart to the elements of the old tests.
    props::ApplyChartBindings(core, chart);
    chart.InvalidateStatic();
}

// The one table of the chart kinds' dialogs: the properties of a chart, and what a
// kind's helper asked the workspace to open (CChartHelper::Request).
struct ChartDialogEntry
{
    qint32 kind;
    // Called without a null test, so a row must always supply it.
    void (*properties)(QWidget* parent, CMainFrameCore& core, CChart& chart);
    // May be null for a kind whose helper has nothing to open. Returns true when the user
    // confirmed, which OpenChartRequest passes on.
    bool (*request)(QWidget* parent, CChart& chart, int request);
};

void TbdMessage(const char* kindName)
{
    vx::MessageBox(QStringLiteral("TBD - bvxlinkView::DoProperties - %1").arg(QLatin1String(kindName)));
}

// One row per chart kind, found by its kind value and not by position, so rows may stand in any
// order. The lambdas capture nothing, which is what lets them convert to the plain function
// pointers of the entry. They also adapt dialogs that take fewer arguments.
const ChartDialogEntry kChartDialogs[] = {
    {CHART_LINE, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditChartProperties(p, core, c); }, nullptr},
    {CHART_COLUMN, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditChartProperties(p, core, c); }, nullptr},
    {CHART_BAR, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditChartProperties(p, core, c); }, nullptr},
    {CHART_HISTOGRAM, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditHistogramProperties(p, core, c); },
     nullptr},
    {CHART_STRETCHCOLBAR, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditStretchProperties(p, core, c); },
     nullptr},
    {CHART_ANALYZER, [](QWidget* p, CMainFrameCore&, CChart&) { ShowDataAnalysisProperties(p); }, nullptr},
    {CHART_CONDITION, &ConditionProperties, nullptr},
    {CHART_CUSTOMGAUGE, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditCustomGaugeProperties(p, core, c); },
     nullptr},
    {CHART_CSVTIMELINE, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditTimelineProperties(p, core, c); },
     nullptr},
    {CHART_DATAANALYZER, [](QWidget*, CMainFrameCore&, CChart&) { TbdMessage("OUTPUTWIN_TYPE_CHART_DATAANALYZER"); },
     nullptr},
    {CHART_IMU, [](QWidget*, CMainFrameCore&, CChart&) { TbdMessage("OUTPUTWIN_TYPE_CHART_IMU"); }, nullptr},
    {CHART_MAP, [](QWidget* p, CMainFrameCore&, CChart& c) { EditMapProperties(p, c); }, &OpenMapRequest},
    {CHART_IMUGESTURES, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditIMUGesturesProperties(p, core, c); },
     nullptr},
    {CHART_THERMAL, [](QWidget* p, CMainFrameCore& core, CChart& c) { EditThermalProperties(p, core, c); }, nullptr},
};

// Returns a pointer into the constant table, which the caller does not own, or null for a kind
// without a row.
const ChartDialogEntry* FindChartDialogs(qint32 kind)
{
    for (const ChartDialogEntry& entry : kChartDialogs)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

void ChartProperties(QWidget* parent, CMainFrameCore& core, CChart& chart)
{
    if (const ChartDialogEntry* entry = FindChartDialogs(chart.m_nKind))
        entry->properties(parent, core, chart);
    else
        NotAvailable();   // the dialogs of the other kinds come with their kinds
}

// ---- graphics

void GraphicProperties(QWidget* parent, CMainFrameCore& core, CbvxlinkView& view, CGraphic& graphic)
{
    // The name is edited as a local copy and written back after confirmation, so a cancelled
    // dialog leaves the graphic's name alone.
    QString name = graphic.m_strName;
    switch (graphic.m_nKind) {
    case GRAPHIC_RECTANGLE:
    case GRAPHIC_ELLIPSE:
        if (EditGraphicProperties(parent, core, graphic, name))
            graphic.m_strName = name;
        break;
    case GRAPHIC_TEXT:
        if (EditGraphicTextProperties(parent, core, graphic, name))
            graphic.m_strName = name;
        break;
    case GRAPHIC_IMAGE: {
        PictureChoice picture;
        picture.path = graphic.m_strImagePath;
        picture.name = graphic.m_strImageName;
        picture.extension = graphic.m_strImageExt;
        if (!EditImageProperties(parent, core, graphic, picture, name))
            break;
        // Remembered before loading, because loading may replace the whole rectangle. If the
        // graphic stood at 40, 30 and the rectangle measures 200 by 100 after loading, the result
        // is left 40, top 30, right 240, bottom 130.
        const qint32 left = graphic.m_rect.left, top = graphic.m_rect.top;
        graphic.LoadImageFile(picture.path, picture.name, picture.extension);
        // An image graphic never ends up nameless here: an empty name becomes "imgfile". The other
        // kinds take an empty name as it is.
        graphic.m_strName = name.isEmpty() ? QStringLiteral("imgfile") : name;
        // back to the old top-left corner at the picture's size
        const qint32 width = graphic.m_rect.right - graphic.m_rect.left;
        const qint32 height = graphic.m_rect.bottom - graphic.m_rect.top;
        graphic.m_rect = RECT{left, top, left + width, top + height};
        view.RenderBackground();
        view.RedrawAll();
        view.LogDesignAction(QStringLiteral("Changed image file to %1.").arg(picture.path));
        break;
    }
    default:
        break;
    }
}

} // namespace

void CbvxlinkView::OpenChartRequest(CChart& chart, int request)
{
    CMainFrameCore& core = m_pMainFrame->Core();
    const ChartDialogEntry* entry = FindChartDialogs(chart.m_nKind);
    // The chain stops at the first false part, so an unlisted kind or a row without a request
    // handler counts as not confirmed. FinishProperties still runs in those cases.
    const bool confirmed = entry && entry->request && entry->request(this, chart, request);
    props::FinishProperties(core, confirmed);
}

void CbvxlinkView::DoProperties(int type)
{
    CMainFrameCore& core = m_pMainFrame->Core();
    CSystem* system = core.m_pSystem;
    if (!system)
        return;
    // Records that a selected element was found, not that its dialog was confirmed. After the
    // switch it is compared with null and not dereferenced.
    CNode* element = nullptr;
    switch (type) {
    case CMainFrameCore::ELEMENT_INPUT_WINDOW:
        // With several windows selected, the dialog opens for the first in the selection list
        // alone; output windows and charts work the same way.
        if (auto* window = system->m_listSelectedInputWindows.FirstAs<CUDPGauge>()) {
            element = window;
            InputWindowProperties(this, core, *window);
        }
        break;
    case CMainFrameCore::ELEMENT_OUTPUT_WINDOW:
        if (auto* window = system->m_listSelectedOutputWindows.FirstAs<COutputWindow>()) {
            element = window;
            OutputWindowProperties(this, core, *window);
        }
        break;
    case CMainFrameCore::ELEMENT_CHART:
        if (auto* chart = system->m_listSelectedCharts.FirstAs<CChart>()) {
            element = chart;
            ChartProperties(this, core, *chart);
        }
        break;
    case CMainFrameCore::ELEMENT_GRAPHIC:
        if (CGraphic* graphic = FirstSelectedGraphic(*system)) {
            element = graphic;
            GraphicProperties(this, core, *this, *graphic);
        }
        break;
    default:
        break;
    }
    // Reached for an unknown type or an empty selection too, then with false. A cancelled dialog
    // still passes true, since an element was found, and the canvas is redrawn.
    props::FinishProperties(core, element != nullptr);
    if (element)
        RedrawAll();
}
