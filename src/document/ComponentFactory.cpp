/*
 * Turns a catalogue entry and a canvas point into a finished component on the current tab.
 * AddComponent sends a custom entry to AddFromFile and any other to the builder of its category,
 * which sets defaults, sizes the object about the point and gets it into the system's lists.
 * CommonEnd then brings the counts, the tree and the modified mark up to date. Questions to the
 * user, log lines and error reports go through replaceable callbacks that the constructor fills
 * with defaults.
 */
#include "document/ComponentFactory.h"

#include "charts/Chart.h"
#include "charts/ChartHelper.h"
#include "charts/ChartKinds.h"
#include "display/Graphic.h"
#include "display/GraphicButton.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/ChartBinder.h"
#include "document/MainFrameCore.h"
#include "model/ComponentRecords.h"
#include "model/ModelLock.h"
#include "model/OutputTemplate.h"
#include "model/System.h"
#include "platform/UiServices.h"

#include <QFileInfo>

namespace {

constexpr COLORREF kGraphicFill = 0xB2AE62;
constexpr COLORREF kButtonBack = 0xF0F0F0;
// scale presets of new dials: "Partial 0 to 100" and "SemiCirc -1 to 1"
constexpr int kNewDialScalePreset = 6;
// Both presets are positions in the system's m_scalePresets table, so reordering that table
// changes what new dials show.
constexpr int kNewSemicircleScalePreset = 12;
// A new custom gauge is a dial of the other gauges' size, with room for its numbers:
// at 300 pixels it covered its neighbours
RECT Centred(int x0, int y0, int w, int h)
{
    // Right and bottom are counted from the left and top, which keeps odd sizes exact: width 5 at
    // x 10 runs from 8 to 13, while 10 + 5 / 2 would end at 12.
    return RECT{x0 - w / 2, y0 - h / 2, x0 - w / 2 + w, y0 - h / 2 + h};
}

// The final size of a new input window by its kind and image index.
QSize InputWindowSize(const COutputTemplate& entry, int defaultWidth)
{
    // Sizes are fixed by kind, except that a value window takes the caller's default width. The
    // image index matters for two kinds: 2 is the half dial and 21 the tall pitch-roll window.
    // AddInputWindow tests the same two numbers, so a change here must be made there as well.
    switch (entry.Subtype()) {
    case INPUTWIN_CIRCULAR:
        return entry.m_nImage == 2 ? QSize(128, 68) : QSize(128, 128);
    case INPUTWIN_VERTICAL_BAR:
        return QSize(40, 128);
    case INPUTWIN_HORIZONTAL_BAR:
        return QSize(128, 40);
    case INPUTWIN_VALUE:
        return QSize(defaultWidth, 72);
    case INPUTWIN_SCROLL:
        return QSize(170, 240);
    case INPUTWIN_STACK:
        return QSize(160, 32);
    case INPUTWIN_PITCHROLL:
        return entry.m_nImage == 21 ? QSize(200, 300) : QSize(128, 128);
    case INPUTWIN_ORIENTATION3D:
        return QSize(200, 200);
    case INPUTWIN_RANGED_VALUE:
    case INPUTWIN_TEXT:
        return QSize(180, 28);
    case INPUTWIN_DATALOG:
        return QSize(160, 60);
    default:
        return QSize(128, 128);
    }
}

void AppendLocked(CNodeList& list, CNode* component)
{
    // The lock covers the append alone. Callers complete the object first, so code that walks the
    // list under the lock does not meet one without its size or helper objects.
    vx::ModelLocker lock(vx::ModelLock());
    list.AddTail(component);
}

} // namespace

ImageChoice ImageChoice::FromPath(const QString& path)
{
    // The base name keeps inner dots: "a.b.png" gives the name "a.b" and the extension "png", so
    // joining the two with a dot restores the file name, as PlaceImageGraphic does.
    const QFileInfo info(path);
    return ImageChoice{path, info.completeBaseName(), info.suffix()};
}

CComponentFactory::CComponentFactory(CMainFrameCore& frame, CSystem& system, CbvxlinkView* view)
    : m_frame(frame), m_system(system), m_pView(view)
{
    // On a cancel the caller's choice is left untouched and false is returned.
    m_chooseImage = [](ImageChoice& choice) {
        const QString path = vx::Ui().GetOpenFileName(QStringLiteral("Select Image"), QString(),
                                                      QStringLiteral("Images (*.png *.bmp *.jpg *.jpeg *.gif)"));
        if (path.isEmpty())
            return false;
        choice = ImageChoice::FromPath(path);
        return true;
    };
    // Asks through m_chooseImage at the time of the call, so replacing that callback also changes
    // this one. One picture serves for both the up and the down state, and the working copy of the
    // window stays as it is.
    m_editImageButton = [this](COutputWindow&, ImageChoice& up, ImageChoice& down) {
        if (!m_chooseImage(up))
            return false;
        down = up;
        return true;
    };
    // Besides writing the line, the default marks the document modified. A replaced callback loses
    // that mark, but CommonEnd sets it again for what AddComponent makes.
    m_log = [this](const QString& text) {
        m_frame.Hooks().SetDocumentModified();
        vx::WriteOutput(vx::OUTPUT_DESIGN, text);
    };
    m_report = [](const QString& text) { vx::MessageBox(text, vx::MB_OK | vx::MB_ICONERROR); };
}

bool CComponentFactory::AsksTheUser(const COutputTemplate& entry)
{
    // A custom entry is read from its file without a picture dialog, even when the component in it
    // is an image.
    if (entry.IsCustom())
        return false;
    return (entry.m_nCategory == COMPONENT_GRAPHIC && entry.Subtype() == GRAPHIC_IMAGE)
           || (entry.m_nCategory == COMPONENT_OUTPUT_WINDOW && entry.Subtype() == OUTPUTWIN_IMAGEBUTTON);
}

// The scroll is subtracted, so a view moved 40 pixels along passes -40: point 107 with the canvas
// at 10 gives 107 - 10 + 40 = 137, cut to 136. Near the origin both -3 and 3 become 0.
POINT CComponentFactory::DropPoint(int x, int y, const RECT& canvas, POINT scroll)
{
    // integer division cuts toward zero, as the grid rule wants
    return POINT{(x - canvas.left - scroll.x) / kDropGrid * kDropGrid,
                 (y - canvas.top - scroll.y) / kDropGrid * kDropGrid};
}

qint32 CComponentFactory::CurrentTab() const
{
    return m_frame.m_displayTabMgr.m_nCurrentTabId;
}

void CComponentFactory::Log(const QString& text)
{
    if (m_log)
        m_log(text);
}

void CComponentFactory::Report(const QString& text)
{
    if (m_report)
        m_report(text);
}

// Works on the component in place. An id of 0 already means no source and is left alone, and an id
// that some source here also carries is kept.
void CComponentFactory::ForgetForeignSource(qint32 category, CNode& component)
{
    const auto foreign = [this](qint32 sourceId) { return sourceId != 0 && !m_frame.FindDataSource(sourceId); };
    const auto forget = [&](qint32& sourceId) {
        if (foreign(sourceId))
            sourceId = 0;
    };
    switch (category) {
    case COMPONENT_INPUT_WINDOW: {
        // The window and each of its channels name a source separately, so both levels must be
        // checked.
        auto& window = static_cast<CUDPGauge&>(component);
        forget(window.m_nSourceId);
        for (CGaugeChannelBinding& binding : window.m_Bindings)
            forget(binding.m_nSourceId);
        break;
    }
    case COMPONENT_CHART:
        // the kind's helper names the sources its bindings use and forgets them itself
        if (CChartHelper* helper = static_cast<CChart&>(component).m_pHelper)
            for (const ChartBinding& binding : helper->Bindings())
                if (foreign(binding.sourceId))
                    helper->ForgetSourceId(binding.sourceId);
        break;
    case COMPONENT_OUTPUT_WINDOW:
        forget(static_cast<COutputWindow&>(component).m_nSourceId);
        break;
    default:
        break;
    }
}

// Runs once for each placed component: AddComponent calls it after its builders, while
// AddFromFile, whose result AddComponent returns directly, calls it itself.
void CComponentFactory::CommonEnd()
{
    m_system.CountActiveCommands();
    m_system.CountActiveDataElements();
    m_frame.Hooks().RefreshTree();
    m_frame.Hooks().SetDocumentModified();
}

// The category is filled in before anything is made, so the caller gets it even with a null
// result. For a custom entry AddFromFile replaces it with the category found in the file.
CNode* CComponentFactory::AddComponent(int x0, int y0, const COutputTemplate& entry, qint32* category)
{
    if (category)
        *category = entry.m_nCategory;
    if (entry.IsCustom())
        return AddFromFile(x0, y0, entry, category);
    CNode* made = nullptr;
    switch (entry.m_nCategory) {
    case COMPONENT_INPUT_WINDOW:
        made = AddInputWindow(x0, y0, entry);
        break;
    case COMPONENT_CHART:
        made = AddChart(x0, y0, entry);
        break;
    case COMPONENT_GRAPHIC:
        made = AddGraphic(x0, y0, entry);
        break;
    case COMPONENT_OUTPUT_WINDOW:
        made = AddOutputWindow(x0, y0, entry);
        break;
    default:
        break;
    }
    if (made)
        CommonEnd();
    return made;
}

CUDPGauge* CComponentFactory::AddInputWindow(int x0, int y0, const COutputTemplate& entry)
{
    auto* window = new CUDPGauge;
    window->m_nKind = entry.Subtype();
    window->m_nTabId = CurrentTab();
    // The id must be drawn before the title, which quotes it.
    window->id = m_system.m_listInputWindows.GetUniqueRandomId(32000);
    window->m_strTitle = QStringLiteral("Gauge (ID: %1)").arg(window->id);
    window->m_strSensorName = QStringLiteral("(no sensor attached)");
    window->m_nCompanionInputId = 0;
    window->m_bShowValue = true;

    const QSize size = InputWindowSize(entry, m_system.GetDefaultComponentSize().width());
    window->m_rcWindow = Centred(x0, y0, size.width(), size.height());
    const RECT& rc = window->m_rcWindow;
    // The middle of the window serves every kind but the semicircle, which moves its centre below.
    window->m_ptCentre = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};

    switch (window->m_nKind) {
    case INPUTWIN_CIRCULAR: {
        const int face = entry.m_nImage;   // 0 bordered, 1 simple, 2 semicircle
        window->m_nSubKind = 1;
        window->m_nFaceStyle = face;
        // a new dial reads 0 to 100 over three quarters of a turn: the compass scale
        // ("NESW") shows no numbers at all, which no new user takes for a gauge
        window->ApplyScalePreset(m_system.m_scalePresets[face == 2 ? kNewSemicircleScalePreset : kNewDialScalePreset]);
        window->SetBackgroundImage(face == 0 ? 1 : 0);
        window->m_nBorderImage = face == 0 ? 0 : -1;
        // The half dial's window is 128 by 68, so its middle would lie 34 below the top. Moving
        // the centre to the lower edge leaves 64 pixels on either side and 68 above it, room for
        // the upper half of a full-size dial.
        if (face == 2)
            window->m_ptCentre.y = rc.top + 68;
        break;
    }
    case INPUTWIN_VALUE:
        window->SetValueFont(28, QStringLiteral("Arial"), true);
        window->m_nDecimals = 1;
        break;
    case INPUTWIN_PITCHROLL:
        // Image 21 is the tall window of InputWindowSize; its first three channels get captions,
        // the ordinary one gets none.
        window->m_nSubKind = entry.m_nImage == 21 ? 1 : 0;
        if (window->m_nSubKind == 1) {
            window->m_Bindings[0].m_strLabel = QStringLiteral("Hdg");
            window->m_Bindings[1].m_strLabel = QStringLiteral("Spd");
            window->m_Bindings[2].m_strLabel = QStringLiteral("Alt");
        }
        break;
    case INPUTWIN_ORIENTATION3D:
        window->m_nStartAngleCode = 0;
        window->SetValueFont(20, QStringLiteral("Arial"), true);
        window->m_nDecimals = 1;
        break;
    case INPUTWIN_RANGED_VALUE:
    case INPUTWIN_TEXT:
        window->SetValueFont(20, QStringLiteral("Arial"), true);
        window->m_nDecimals = 1;
        break;
    case INPUTWIN_DATALOG:
        // Replaces the gauge title set above; the id in it stays the same.
        window->m_strTitle = QStringLiteral("Data Logger (ID: %1)").arg(window->id);
        window->m_bShowCompanionId = false;
        window->m_bShowSensorName = false;
        window->SetValueFont(16, QStringLiteral("Arial"), true);
        window->m_nDecimals = 1;
        break;
    default:
        break;
    }
    // scroll buffer, threshold set with its default threshold, data logger
    window->CreateOwnedObjects();

    // Comes after the owned objects exist, and before the relinking, which takes no window
    // argument and so can reach the new one only through the list.
    AppendLocked(m_system.m_listInputWindows, window);
    m_system.RelinkCompanionInputs();
    Log(QStringLiteral("Added component: %1").arg(window->m_strSensorName));
    return window;
}

// Builds, places and draws the chart before it joins the list. No BindChart is called here; within
// this class that is done for a chart read from a file, whose record can name sources.
CChart* CComponentFactory::AddChart(int x0, int y0, const COutputTemplate& entry)
{
    auto* chart = new CChart;
    chart->SetTabId(CurrentTab());
    chart->id = m_system.m_listCharts.GetUniqueRandomId(32000);
    chart->SetKind(entry.Subtype());
    ChartPlacement at;
    at.x0 = x0;
    at.y0 = y0;
    at.image = entry.m_nImage;
    at.view = m_pView;
    at.system = &m_system;
    // A kind that has no entry, or an entry without a placing function, gets the plain placement.
    if (const ChartKindEntry* kind = FindChartKind(entry.Subtype()); kind && kind->place)
        kind->place(*chart, at);
    else
        chart->PlacePlain(at);
    // The target is the chart's own corner, so the position does not change. The call counts for
    // whatever else MoveTo updates once the rectangle is known, ahead of the scaling and drawing.
    chart->MoveTo(chart->m_rcChart.left, chart->m_rcChart.top);
    chart->Rescale();
    chart->Render();
    AppendLocked(m_system.m_listCharts, chart);
    m_frame.Hooks().RedrawAll();
    return chart;
}

CGraphic* CComponentFactory::AddGraphic(int x0, int y0, const COutputTemplate& entry)
{
    const qint32 kind = entry.Subtype();
    if (kind == GRAPHIC_IMAGE)
        return PlaceImageGraphic(x0, y0, CurrentTab());
    // Unknown kinds are turned away before anything is allocated, which is also why the default
    // case below can only mean text.
    if (kind != GRAPHIC_RECTANGLE && kind != GRAPHIC_ELLIPSE && kind != GRAPHIC_TEXT)
        return nullptr;
    auto* graphic = new CGraphic;
    graphic->m_nKind = kind;
    graphic->m_nTabId = CurrentTab();
    graphic->id = m_system.m_graphicMgr.m_graphics.GetUniqueRandomId(32000);
    // The fixed 240 by 140 holds for rectangle and ellipse; text replaces it with its measured
    // size.
    RECT rc = Centred(x0, y0, 240, 140);
    switch (kind) {
    case GRAPHIC_RECTANGLE:
        graphic->m_strName = QStringLiteral("Rectangle");
        break;
    case GRAPHIC_ELLIPSE:
        graphic->m_strName = QStringLiteral("Ellipse");
        break;
    default: {
        graphic->m_strName = QStringLiteral("Text");
        graphic->m_strText = QStringLiteral("Dbl Click to Modify");
        // The text must be set before it is measured, and the 24 here must match the font size set
        // below, or the frame would not fit the words.
        const RECT measured = graphic->MeasureText(24);
        rc = Centred(x0, y0, measured.Width(), measured.Height());
        graphic->SetFontSize(24);
        break;
    }
    }
    graphic->SetStyle(rc, kGraphicFill, 0, 1, false);
    AppendLocked(m_system.m_graphicMgr.m_graphics, graphic);
    return graphic;
}

// Takes the tab from the caller and does not call CommonEnd, which follows only when the request
// came through AddComponent. Returns null on a cancel or an unreadable picture, and the system's
// list is then unchanged.
CGraphic* CComponentFactory::PlaceImageGraphic(int x0, int y0, qint32 tabId)
{
    ImageChoice choice;
    if (!m_chooseImage || !m_chooseImage(choice))
        return nullptr;
    // Held by a smart pointer so that a failed load frees the graphic on return.
    auto graphic = std::make_unique<CGraphic>();
    graphic->m_nKind = GRAPHIC_IMAGE;
    graphic->m_nTabId = tabId;
    graphic->id = m_system.m_graphicMgr.m_graphics.GetUniqueRandomId(32000);
    if (graphic->LoadImageFile(choice.path, choice.name, choice.extension) == 0) {
        vx::MessageBox(QStringLiteral("Error: Could not load %1. No image control placed on tab view.").arg(choice.path),
                       vx::MB_OK | vx::MB_ICONERROR);
        return nullptr;
    }
    // The picture's own size becomes the size of the graphic, so this has to follow the load.
    const RECT& image = graphic->m_rcImage;
    graphic->SetStyle(Centred(x0, y0, image.Width(), image.Height()), kGraphicFill, 0, 1, false);
    graphic->m_strName = QStringLiteral("%1.%2").arg(choice.name, choice.extension);
    AppendLocked(m_system.m_graphicMgr.m_graphics, graphic.get());
    // The list has the object by now; releasing it keeps the smart pointer from deleting it.
    return graphic.release();
}

COutputWindow* CComponentFactory::AddOutputWindow(int x0, int y0, const COutputTemplate& entry)
{
    // What differs by kind: how far the window's top left corner lies left of and above the drop
    // point, and the patterns for its name and log line, where %1 is filled in later.
    struct Placement
    {
        int dx, dy;
        const char* title;
        const char* log;
    };
    const qint32 kind = entry.Subtype();
    // Image 16 is the large pad. Dropped at x 300 it starts at 300 - 128 = 172 and, 256 wide, ends
    // at 428; the small one runs from 236 to 364. Both stay centred on the drop point.
    const bool bigPad = kind == OUTPUTWIN_FOURWAY && entry.m_nImage == 16;
    const int halfDefault = m_system.GetDefaultComponentSize().width() / 2;
    Placement at{};
    switch (kind) {
    case OUTPUTWIN_COMMAND:
        at = {60, 20, "CmdWin%1", "Added default command component: %1 to system"};
        break;
    case OUTPUTWIN_BUTTON:
        at = {60, 15, "Btn %1", "Added command component: %1 to system"};
        break;
    case OUTPUTWIN_DATAMARKER:
        at = {70, 20, "Btn %1", "Added command component: %1 to system"};
        break;
    case OUTPUTWIN_IMAGEBUTTON:
        at = {60, 15, "ImgBtn%1", "Added command component: %1 to system"};
        break;
    case OUTPUTWIN_FOURWAY:
        at = bigPad ? Placement{128, 128, "4Way%1", "Added 4-way command component: %1 to system"}
                    : Placement{64, 64, "4Way%1", "Added 4-way command component: %1 to system"};
        break;
    case OUTPUTWIN_SWITCH:
        at = {halfDefault, 24, "Switch %1", "Added sensor-to-command component (Switch): %1 to system"};
        break;
    case OUTPUTWIN_SLIDER:
        at = {20, 90, "Slider%1", "Added command component: %1 to system"};
        break;
    default:
        return nullptr;
    }
    // The new window is not counted yet, hence the + 1. The name below uses a count taken after
    // the window was added, so with three windows present both read 4.
    const QString typeName =
        QStringLiteral("ow%1 %2").arg(m_system.m_listOutputWindows.GetCount() + 1).arg(entry.m_strName);
    COutputWindow* window = m_system.AddOutputWindow(m_pView, x0 - at.dx, y0 - at.dy, kind, 0, typeName);
    window->m_nTabId = CurrentTab();
    const int count = m_system.m_listOutputWindows.GetCount();
    window->m_strName = QString::fromLatin1(at.title).arg(count);
    switch (kind) {
    case OUTPUTWIN_BUTTON:
        window->m_crBack = kButtonBack;
        break;
    case OUTPUTWIN_DATAMARKER:
        // Counts data markers alone, so this number can differ from the one in the window's name,
        // which counts output windows of all kinds.
        window->m_strMarkerText = QStringLiteral("SYNC%1").arg(m_system.CountOutputWindowsOfKind(OUTPUTWIN_DATAMARKER));
        window->m_crBack = kButtonBack;
        break;
    case OUTPUTWIN_FOURWAY: {
        const int side = bigPad ? 256 : 128;
        if (bigPad)
            window->m_nFlags |= OWF_BIGPAD;
        window->m_rect = RECT{x0 - at.dx, y0 - at.dy, x0 - at.dx + side, y0 - at.dy + side};
        break;
    }
    case OUTPUTWIN_SWITCH:
        window->m_Slots[0].strCaption = QStringLiteral("OFF - tbd");
        window->m_Slots[1].strCaption = QStringLiteral("ON - tbd");
        break;
    case OUTPUTWIN_IMAGEBUTTON:
        // After a refusal the window has been deleted, so the pointer must not be used again.
        if (!FinishImageButton(window, x0, y0))
            return nullptr;
        break;
    default:
        break;
    }
    m_system.RelinkCompanionOutputs();
    Log(QString::fromLatin1(at.log).arg(window->m_strTypeName));
    return window;
}

// Completes a window that the system already holds. False means the user cancelled and the window
// is gone; true is returned even when the picture could not be loaded.
bool CComponentFactory::FinishImageButton(COutputWindow* window, int x0, int y0)
{
    const auto place = [&](int w, int h) { window->MoveTo(x0 - 60 - w / 2, y0 - 15 - h / 2); };
    // Gives the window a position to be drawn at while the dialog is open; it is placed again once
    // the picture's size is known.
    place(window->m_rect.Width(), window->m_rect.Height());
    m_frame.Hooks().RedrawAll();
    // The dialog changes a copy, so its settings reach the real window only after it is confirmed.
    COutputWindow copy;
    copy.CopyFrom(true, *window);
    ImageChoice up;
    ImageChoice down;
    if (!m_editImageButton || !m_editImageButton(copy, up, down)) {
        m_system.DeleteOutputWindow(window);
        m_frame.Hooks().RedrawAll();
        return false;
    }
    window->CopyFrom(true, copy);
    // The window holds one button object at a time, so the present one is deleted before its
    // pointer is replaced.
    delete window->m_pImageButton;
    window->m_pImageButton = new CGraphicButton;
    if (window->m_pImageButton->LoadNormalImage(up.path, up.name, up.extension) != 0) {
        const RECT& image = window->m_pImageButton->m_rcImage;
        // Sets the size alone, at the origin; the placing that follows moves it. If the up picture
        // fails to load, size and position stay and the down picture is not tried.
        window->m_rect = RECT{0, 0, image.Width(), image.Height()};
        place(image.Width(), image.Height());
        window->m_pImageButton->LoadPressedImage(down.path, down.name, down.extension);
    }
    return true;
}

CNode* CComponentFactory::AddFromFile(int x0, int y0, const COutputTemplate& entry, qint32* categoryOut)
{
    // a vanished file is refused instead of making an empty component
    if (!QFileInfo::exists(entry.m_strSourceFile)) {
        Report(QStringLiteral("The custom gauge file %1 no longer exists.").arg(entry.m_strSourceFile));
        return nullptr;
    }
    QString error;
    qint32 category = 0;
    // The category that comes back decides the casts below, so it must describe the object that
    // was read, whatever the catalogue entry said.
    CNode* component = m_system.ReadCustomGaugeFile(entry.m_strSourceFile, &category, &error);
    if (!component) {
        Report(error);
        return nullptr;
    }
    if (categoryOut)
        *categoryOut = category;
    // Must come before BindChart and the other steps below, so that nothing looks for a source of
    // another project.
    ForgetForeignSource(category, *component);
    const qint32 tab = CurrentTab();
    switch (category) {
    case COMPONENT_INPUT_WINDOW: {
        auto* window = static_cast<CUDPGauge*>(component);
        window->m_nTabId = tab;
        const RECT& rc = window->m_rcWindow;
        // Keeps the saved size and centres it on the drop point: a window 128 wide dropped at x
        // 300 starts at 236.
        window->MoveTo(x0 - rc.Width() / 2, y0 - rc.Height() / 2);
        window->CreateOwnedObjects();
        Log(QStringLiteral("Added component: %1").arg(window->m_strSensorName));
        break;
    }
    case COMPONENT_CHART: {
        auto* chart = static_cast<CChart*>(component);
        chart->SetTabId(tab);
        // The order counts: the chart is created at its saved rectangle, moved, its helper laid
        // out in the moved rectangle, then bound, and drawn last so that the picture shows all of
        // it.
        chart->Create(m_pView, &m_system, chart->m_rcChart);
        const RECT& rc = chart->m_rcChart;
        chart->MoveTo(x0 - rc.Width() / 2, y0 - rc.Height() / 2);
        if (chart->m_pHelper)
            chart->m_pHelper->LayoutIn(chart->m_rcChart);
        // listens to what its record names, as a pasted or reopened chart does
        BindChart(m_frame, *chart);
        chart->Render();
        break;
    }
    case COMPONENT_GRAPHIC: {
        auto* graphic = static_cast<CGraphic*>(component);
        graphic->m_nTabId = tab;
        // A copy, since the next line changes the rectangle itself. The handles are recomputed
        // afterwards because the rectangle is moved directly.
        const RECT rc = graphic->m_rect;
        graphic->m_rect.MoveTo(x0 - rc.Width() / 2, y0 - rc.Height() / 2);
        graphic->UpdateHandles();
        break;
    }
    // Any category without a case above is cast to an output window, so a new family of components
    // needs its own case here.
    default: {
        auto* window = static_cast<COutputWindow*>(component);
        window->m_nTabId = tab;
        window->m_pView = m_pView;
        const RECT& rc = window->m_rect;
        window->MoveTo(x0 - rc.Width() / 2, y0 - rc.Height() / 2);
        m_system.RelinkCompanionOutputs();
        Log(QStringLiteral("Added command component: %1 to system").arg(window->m_strTypeName));
        break;
    }
    }
    m_frame.Hooks().RedrawAll();
    // a gallery component changes the project as any other placed one does
    CommonEnd();
    return component;
}
