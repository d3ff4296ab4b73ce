/*
 * Turns the open system into a tree of items and turns clicks on those items back into selections
 * in the model. Rebuild empties the tree, makes the fixed groups and then hangs sources, targets,
 * windows, charts and graphics below them; InsertNode makes each item together with a record
 * holding a type code and an untyped object pointer. The tree owns the records and the items only
 * borrow them, so the two are cleared together. A left click arrives through OnSelectionChanged
 * and a right click through contextMenuEvent, and both end in ActivateItem, which casts the object
 * by the type code. The pane below creates the tree, refreshes it and keeps it fitted to its own
 * size.
 */
#include "workspace/PaneSystem.h"

#include "charts/Chart.h"
#include "charts/ChartTrace.h"
#include "display/Graphic.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "document/MainFrameCore.h"
#include "links/COMTarget.h"
#include "links/UDPTarget.h"
#include "model/Subscriber.h"
#include "model/System.h"
#include "model/UDPSourceSensorItem.h"
#include "model/UDPTargetCommand.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>

namespace {

// Indices into m_groups, which has exactly twelve slots for these twelve names; a new group needs
// a larger array. The order here does not set the order on screen, which follows the InsertNode
// calls in Rebuild.
enum Group { G_ROOT, G_SOURCES, G_TARGETS, G_UDP, G_COM, G_CSV, G_UDP_TARGETS, G_COM_TARGETS, G_INPUTS, G_OUTPUTS,
             G_GRAPHICS, G_CHARTS };

// Image indices of the tree's icon strip.
constexpr int kIconRoot = 6;
constexpr int kIconGroup = 88;
constexpr int kIconComGroup = 94;
constexpr int kIconInputs = 87;
constexpr int kIconOutputs = 83;
constexpr int kIconGraphics = 99;
constexpr int kIconRunning = 43;
constexpr int kIconStopped = 41;
constexpr int kIconSerialOn = 94;
constexpr int kIconTemplate = 82;
constexpr int kIconLine = 78;
constexpr int kIconBound = 14;
constexpr int kIconUnbound = 13;
constexpr int kIconLineChart = 92;
constexpr int kIconChart = 93;
constexpr int kLineChartKind = 8;

// Our own pictures for the strip: a rounded square whose colour follows the index,
// green and grey for the running and stopped marks.
QIcon TreeIcon(int image)
{
    // Each index is painted once and then served from here, which matters because every rebuild
    // asks for an icon for each item.
    static QHash<int, QIcon> cache;
    if (auto it = cache.constFind(image); it != cache.constEnd())
        return *it;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying by 47 spreads neighbouring indices round the colour circle: 87 gives 4089 % 360
    // = 129 and 88 gives 4136 % 360 = 176, so the two are easy to tell apart.
    QColor colour = QColor::fromHsv((image * 47) % 360, 150, 200);
    if (image == kIconRunning)
        colour = QColor(40, 180, 60);
    else if (image == kIconStopped || image == kIconUnbound)
        colour = QColor(160, 160, 160);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The half-pixel offsets put the one-pixel outline on pixel centres (2.5 covers 2 to 3), which
    // keeps straight edges sharp under antialiasing.
    painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 3, 3);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return cache.insert(image, QIcon(pixmap)).value();
}

// Tells which items may show the highlight colours. Group headings and detail lines, such as a
// chart's traces or a window's command, fall to the default and stay plain even while their record
// is flagged.
bool IsObjectType(qint32 type)
{
    switch (type) {
    case TREE_GRAPHIC:
    case TREE_CHART:
    case TREE_INPUT_WINDOW:
    case TREE_OUTPUT_WINDOW:
    case TREE_SOURCE:
    case TREE_UDP_TARGET:
    case TREE_COM_TARGET:
    case TREE_SENSOR_TEMPLATE: return true;
    default: return false;
    }
}

// The flags are reset while the list still holds the objects; once it is emptied there is no way
// left to reach them from here. T must be the type the list really stores.
template <typename T> void ClearSelectionList(CNodeList& selection)
{
    for (T* object : selection.Items<T>())
        object->m_bSelected = false;
    selection.RemoveAll();
}

// Selecting an object twice leaves one list entry, and the flag is set either way, so list and
// flag agree afterwards.
template <typename T> void AddToSelection(CNodeList& selection, T* object)
{
    if (!selection.Contains(object))
        selection.AddTail(object);
    object->m_bSelected = true;
}

} // namespace

// ---------------------------------------------------------------- tree

CTreeSystem::CTreeSystem(CMainFrameCore& frame, QWidget* parent) : QTreeWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("c5003"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CTreeSystem::OnSelectionChanged);
}

// Items go first, while the records they point to still exist, since members are destroyed only
// after this body. Signals are blocked so that clearing a selected item does not call
// OnSelectionChanged during destruction.
CTreeSystem::~CTreeSystem()
{
    blockSignals(true);
    QTreeWidget::clear();
}

// Returns a borrowed pointer that is valid only until the next Clear or Rebuild. An item without a
// record yields null, as does a null item.
SystemTreeItem* CTreeSystem::RecordOf(const QTreeWidgetItem* item)
{
    return item ? static_cast<SystemTreeItem*>(item->data(0, kTreeRecordRole).value<void*>()) : nullptr;
}

// Removes the items before the records they point to. The group pointers are reset because the Add
// methods take a null group to mean that no tree is built. Signals are unblocked on the way out,
// whatever their state was before.
void CTreeSystem::Clear()
{
    blockSignals(true);
    QTreeWidget::clear();
    blockSignals(false);
    m_records.clear();
    std::fill(std::begin(m_groups), std::end(m_groups), nullptr);
}

// Makes an item and its record as a pair; a null parent gives a top-level item. The object is
// stored untyped, so the type code must match what is passed, because ActivateItem casts by that
// code alone.
QTreeWidgetItem* CTreeSystem::InsertNode(QTreeWidgetItem* parent, qint32 type, const QString& text, void* object,
                                         int image)
{
    auto record = std::make_unique<SystemTreeItem>();
    record->m_nWord2 = type;
    record->m_pObject = object;
    record->m_strText = text;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setIcon(0, TreeIcon(image));
    item->setData(0, kTreeImageRole, image);
    // The item keeps the record's heap address, which stays the same when the record moves into
    // m_records and when that vector grows.
    item->setData(0, kTreeRecordRole, QVariant::fromValue(static_cast<void*>(record.get())));
    m_records.push_back(std::move(record));
    // Must follow the setData call for the record, since the colours are chosen from the record
    // found through the item.
    ApplyHighlight(item);
    return item;
}

// The type is needed besides the pointer because one object can stand in several places: a sensor
// is a template under its source and a detail line under a window. Even so, a sensor feeding two
// windows has two records of the same type, and the first one inserted is returned.
SystemTreeItem* CTreeSystem::FindRecord(const void* object, qint32 type) const
{
    // Group headings carry a null object, so without this test a null argument could match one of
    // them.
    if (!object)
        return nullptr;
    for (const auto& record : m_records) {
        if (record->m_pObject == object && record->m_nWord2 == type)
            return record.get();
    }
    return nullptr;
}

// Records hold no link back to their items, so this walks the tree until an item points to the
// record. The cost grows with the size of the tree.
QTreeWidgetItem* CTreeSystem::ItemOf(const SystemTreeItem* record) const
{
    for (QTreeWidgetItemIterator it(const_cast<CTreeSystem*>(this)); *it; ++it) {
        if (RecordOf(*it) == record)
            return *it;
    }
    return nullptr;
}

void CTreeSystem::ApplyHighlight(QTreeWidgetItem* item)
{
    const SystemTreeItem* record = RecordOf(item);
    // the program's own mark on the objects' items; the control's selection is hidden there
    if (record && IsObjectType(TypeOf(record)) && record->m_bHighlighted) {
        item->setForeground(0, Qt::white);
        item->setBackground(0, QColor::fromRgb(kTreeHighlight));
    } else {
        // Plain colours are set explicitly, so an item that loses its highlight is painted back
        // and not left as it was.
        item->setForeground(0, Qt::black);
        item->setBackground(0, Qt::white);
    }
}

// Changes the flags first and then recolours every item from them. A null item with clearOthers
// set removes all highlights; with clearOthers false the item joins those already marked.
void CTreeSystem::SetHighlight(QTreeWidgetItem* item, bool clearOthers)
{
    if (clearOthers) {
        for (const auto& record : m_records)
            record->m_bHighlighted = false;
    }
    if (SystemTreeItem* record = RecordOf(item))
        record->m_bHighlighted = true;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        ApplyHighlight(*it);
}

// Changes one object's mark and leaves the others alone, so several objects can be shown as
// selected at once. An object without a record is ignored.
void CTreeSystem::HighlightObject(const void* object, qint32 type, bool highlighted)
{
    SystemTreeItem* record = FindRecord(object, type);
    if (!record)
        return;
    record->m_bHighlighted = highlighted;
    if (QTreeWidgetItem* item = ItemOf(record))
        ApplyHighlight(item);
}

// Every item and record pointer obtained earlier is invalid after this, and highlights are not
// carried over to the new records. Without a system the tree stays empty and the group pointers
// stay null.
void CTreeSystem::Rebuild()
{
    Clear();
    CSystem* system = m_frame.m_pSystem;
    if (!system)
        return;
    // Has to come after Clear, which turns signals back on when it ends.
    blockSignals(true);
    QTreeWidgetItem* root =
        InsertNode(nullptr, TREE_ROOT, QStringLiteral("System: '%1'").arg(system->m_strName), nullptr, kIconRoot);
    m_groups[G_ROOT] = root;
    m_groups[G_SOURCES] = InsertNode(root, TREE_DATA_SOURCES, QStringLiteral("Data Sources"), nullptr, kIconGroup);
    m_groups[G_UDP] = InsertNode(m_groups[G_SOURCES], TREE_UDP_PORTS, QStringLiteral("UDP Ports"), nullptr, kIconGroup);
    m_groups[G_COM] =
        InsertNode(m_groups[G_SOURCES], TREE_COM_PORTS, QStringLiteral("COM Ports"), nullptr, kIconComGroup);
    m_groups[G_CSV] = InsertNode(m_groups[G_SOURCES], TREE_CSV_FILES, QStringLiteral("CSV Files"), nullptr, kIconGroup);
    m_groups[G_TARGETS] = InsertNode(root, TREE_DATA_TARGETS, QStringLiteral("Data Targets"), nullptr, kIconGroup);
    m_groups[G_UDP_TARGETS] = InsertNode(m_groups[G_TARGETS], TREE_UDP_TARGETS, QStringLiteral("UDP Command Targets"),
                                         nullptr, kIconGroup);
    m_groups[G_COM_TARGETS] = InsertNode(m_groups[G_TARGETS], TREE_COM_TARGETS, QStringLiteral("COM Command Targets"),
                                         nullptr, kIconGroup);
    m_groups[G_INPUTS] =
        InsertNode(root, TREE_INPUT_WINDOWS, QStringLiteral("Input Windows (Sensor Data)"), nullptr, kIconInputs);
    m_groups[G_OUTPUTS] =
        InsertNode(root, TREE_OUTPUT_WINDOWS, QStringLiteral("Output Windows (Commands)"), nullptr, kIconOutputs);
    // Charts are inserted ahead of graphics and therefore appear above them, although G_GRAPHICS
    // comes first in the enum.
    m_groups[G_CHARTS] = InsertNode(root, TREE_CHARTS, QStringLiteral("Charts"), nullptr, kIconLineChart);
    m_groups[G_GRAPHICS] =
        InsertNode(root, TREE_GRAPHICS, QStringLiteral("Graphic Objects (Shapes/Txt/Imgs)"), nullptr, kIconGraphics);
    root->setExpanded(true);
    m_groups[G_SOURCES]->setExpanded(true);
    m_groups[G_TARGETS]->setExpanded(true);

    for (CDataSourceVL* entry : m_frame.m_dataSourceMgr.m_entries.Items<CDataSourceVL>())
        AddSource(entry);

    // Only TARGET_UDP goes to the UDP group; any other kind lands under the COM targets. An entry
    // without a target object gets no item.
    for (CDataTargetVL* entry : m_frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>()) {
        CDataTargetBase* target = entry->Target();
        if (!target)
            continue;
        const bool udp = entry->m_nKind == TARGET_UDP;
        // The record holds the target itself and not its registry entry, unlike a source's record,
        // so ActivateItem has to look the entry up again by id.
        QTreeWidgetItem* item =
            InsertNode(m_groups[udp ? G_UDP_TARGETS : G_COM_TARGETS], udp ? TREE_UDP_TARGET : TREE_COM_TARGET,
                       target->m_strName, target, target->m_sender.IsRunning() ? kIconRunning : kIconStopped);
        for (CUDPTargetCommand* command : target->m_commands.Items<CUDPTargetCommand>())
            InsertNode(item, TREE_TARGET_COMMAND, QStringLiteral("[ID: %1] %2").arg(command->id).arg(command->m_strName),
                       command, kIconLine);
        item->setExpanded(true);
    }

    for (CUDPGauge* window : system->m_listInputWindows.Items<CUDPGauge>())
        AddInputWindow(window, true);
    for (COutputWindow* window : system->m_listOutputWindows.Items<COutputWindow>())
        AddOutputWindow(window, true);
    for (CChart* chart : system->m_listCharts.Items<CChart>())
        AddChart(chart, true);
    for (CGraphic* graphic : system->m_graphicMgr.m_graphics.Items<CGraphic>())
        AddGraphic(graphic, true);
    blockSignals(false);
    // Each component added above scrolled the view to itself; this brings it back to the top.
    scrollToItem(root);
}

// The record holds the registry entry, which ActivateItem needs for its id and for ShowSource. The
// groups must exist already, because a null group would turn the source into a top-level item. An
// unknown kind gets no item.
void CTreeSystem::AddSource(CDataSourceVL* entry)
{
    CDataSourceBase* source = entry->Source();
    if (!source)
        return;
    QTreeWidgetItem* group = nullptr;
    int icon = kIconStopped;
    switch (entry->m_nKind) {
    case SOURCE_UDP:
        group = m_groups[G_UDP];
        icon = source->m_thread.IsRunning() ? kIconRunning : kIconStopped;
        break;
    case SOURCE_SERIAL:
        group = m_groups[G_COM];
        // A serial source is judged by whether it is receiving, whereas UDP and CSV sources are
        // judged by their thread.
        icon = source->IsReceiving() ? kIconSerialOn : kIconStopped;
        break;
    case SOURCE_CSV:
        group = m_groups[G_CSV];
        icon = source->m_thread.IsRunning() ? kIconRunning : kIconStopped;
        break;
    default: return;
    }
    QTreeWidgetItem* item = InsertNode(group, TREE_SOURCE, source->m_strName, entry, icon);
    for (CUDPSourceSensorItem* sensor : source->m_sensors.Items<CUDPSourceSensorItem>())
        AddSensorTemplate(item, sensor);
    item->setExpanded(true);
}

// Lists a sensor template and, below it, the charts and windows that subscribe to it. The name is
// filled in after the id, so a '%1' inside a name is not taken for a placeholder.
void CTreeSystem::AddSensorTemplate(QTreeWidgetItem* parent, CUDPSourceSensorItem* sensor)
{
    QTreeWidgetItem* item = InsertNode(parent, TREE_SENSOR_TEMPLATE,
                                       QStringLiteral("[ID: %1] %2").arg(sensor->id).arg(sensor->m_strName), sensor,
                                       kIconTemplate);
    for (CSubscriber* subscriber : sensor->m_subscribers.Items<CSubscriber>()) {
        QString text;
        // The category is the only sign of what m_pConsumer points to, so each case must cast to
        // the type that belongs to its category.
        switch (subscriber->m_nCategory) {
        case SUBSCRIBER_CHART: {
            const auto* chart = static_cast<const CChart*>(subscriber->m_pConsumer);
            text = QStringLiteral("[ChartID: %1] %2").arg(chart->id).arg(chart->m_strTitle);
            break;
        }
        case SUBSCRIBER_INPUT_WINDOW: {
            const auto* window = static_cast<const CUDPGauge*>(subscriber->m_pConsumer);
            // The prefix depends on the window kind: a scroll window with id 7 reads
            // "[SensorViewerID: 7]", a stack "[SensorStackID: 7]" and any other kind "[InputWinID:
            // 7]".
            const QString label = window->m_nKind == INPUTWIN_SCROLL  ? QStringLiteral("SensorViewerID")
                                  : window->m_nKind == INPUTWIN_STACK ? QStringLiteral("SensorStackID")
                                                                      : QStringLiteral("InputWinID");
            text = QStringLiteral("[%1: %2] %3").arg(label).arg(window->id).arg(window->m_strSensorName);
            break;
        }
        case SUBSCRIBER_OUTPUT_WINDOW: {
            const auto* window = static_cast<const COutputWindow*>(subscriber->m_pConsumer);
            text = QStringLiteral("[CmdWinID: %1] %2").arg(window->id).arg(window->m_strName);
            break;
        }
        // The continue applies to the subscriber loop, so the insertion below the switch is
        // skipped.
        default: continue;   // processing-component inputs are not listed
        }
        if (subscriber->m_pConsumer)
            InsertNode(item, TREE_CONSUMER, text, subscriber->m_pConsumer, kIconTemplate);
    }
}

// Returns null for a null window or before the groups are built. It does not look for an existing
// item, so adding the same window twice lists it twice. The bound icon depends on the main sensor
// alone, not on the roll sensor or the further bindings.
QTreeWidgetItem* CTreeSystem::AddInputWindow(CUDPGauge* window, bool expand)
{
    if (!window || !m_groups[G_INPUTS])
        return nullptr;
    QTreeWidgetItem* item = InsertNode(m_groups[G_INPUTS], TREE_INPUT_WINDOW, window->m_strTitle, window,
                                       window->m_pSensorItem ? kIconBound : kIconUnbound);
    // An unbound sensor gets no line. Sensor 4 with the external name TMP reads "Sensor ID: 4
    // (ExtName: TMP)".
    auto line = [&](CUDPSourceSensorItem* sensor, const QString& label) {
        if (sensor)
            InsertNode(item, TREE_WINDOW_SENSOR,
                       QStringLiteral("Sensor ID: %1 (%2: %3)").arg(sensor->id).arg(label, sensor->m_strExtName),
                       sensor, kIconLine);
    };
    // A pitch and roll window lists up to two sensors, or up to five when its sub-kind is 1, which
    // adds the first three bindings for heading, speed and altitude.
    if (window->m_nKind == INPUTWIN_PITCHROLL) {
        line(window->m_pSensorItem, QStringLiteral("Pitch"));
        line(window->m_pRollSensorItem, QStringLiteral("Roll"));
        if (window->m_nSubKind == 1) {
            line(window->m_Bindings[0].m_pSensorItem, QStringLiteral("Hdg"));
            line(window->m_Bindings[1].m_pSensorItem, QStringLiteral("Spd"));
            line(window->m_Bindings[2].m_pSensorItem, QStringLiteral("Alt"));
        }
    } else {
        line(window->m_pSensorItem, QStringLiteral("ExtName"));
    }
    if (expand) {
        item->setExpanded(true);
        scrollToItem(item);
    }
    return item;
}

QTreeWidgetItem* CTreeSystem::AddOutputWindow(COutputWindow* window, bool expand)
{
    if (!window || !m_groups[G_OUTPUTS])
        return nullptr;
    // Only command slot 0 counts, both for the icon and for the line below the window. The same
    // command object also appears under its target, there with the type TREE_TARGET_COMMAND.
    CUDPTargetCommand* command = window->GetCommand(0);
    QTreeWidgetItem* item = InsertNode(m_groups[G_OUTPUTS], TREE_OUTPUT_WINDOW, window->m_strName, window,
                                       command ? kIconBound : kIconUnbound);
    if (command)
        InsertNode(item, TREE_WINDOW_COMMAND,
                   QStringLiteral("CMD: %1 (ID UDP Tgt: %2)").arg(command->m_strName).arg(window->m_nTargetId), command,
                   kIconLine);
    if (expand) {
        item->setExpanded(true);
        scrollToItem(item);
    }
    return item;
}

// Adds the chart with one line per data trace, naming the trace and its element. As with the
// windows, null means a null chart or a tree without groups, and duplicates are not checked.
QTreeWidgetItem* CTreeSystem::AddChart(CChart* chart, bool expand)
{
    if (!chart || !m_groups[G_CHARTS])
        return nullptr;
    QTreeWidgetItem* item = InsertNode(m_groups[G_CHARTS], TREE_CHART, chart->m_strTitle, chart,
                                       chart->m_nKind == kLineChartKind ? kIconLineChart : kIconChart);
    for (ChartTrace* trace : chart->m_dataTraces.Items<ChartTrace>())
        InsertNode(item, TREE_CHART_TRACE,
                   QStringLiteral("Sensor: %1 (item: %2)").arg(trace->m_strName).arg(trace->m_nElement), trace,
                   kIconLine);
    if (expand) {
        item->setExpanded(true);
        scrollToItem(item);
    }
    return item;
}

QTreeWidgetItem* CTreeSystem::AddGraphic(CGraphic* graphic, bool expand)
{
    if (!graphic || !m_groups[G_GRAPHICS])
        return nullptr;
    // the graphic model keeps no kind of its own yet: every graphic shows the shape icon
    const int icon = 95;
    QTreeWidgetItem* item = InsertNode(m_groups[G_GRAPHICS], TREE_GRAPHIC, graphic->m_strName, graphic, icon);
    // A graphic has no child lines, so what expand really brings here is the scrolling.
    if (expand) {
        item->setExpanded(true);
        scrollToItem(item);
    }
    return item;
}

// Deselects charts, input windows, output windows and graphics together, since activating one
// component replaces a selection of any kind. Selected sources and targets are not touched.
void CTreeSystem::ClearComponentSelection()
{
    CSystem* system = m_frame.m_pSystem;
    if (!system)
        return;
    ClearSelectionList<CChart>(system->m_listSelectedCharts);
    ClearSelectionList<CUDPGauge>(system->m_listSelectedInputWindows);
    ClearSelectionList<COutputWindow>(system->m_listSelectedOutputWindows);
    system->m_graphicMgr.ClearSelection();
}

// Zero, negative and unknown ids leave the current tab as it is. Only the id is changed here; the
// redraw comes at the end of ActivateItem.
void CTreeSystem::ShowTabOf(qint32 tabId)
{
    // an object on another tab brings its tab forward, so the selection can be seen
    if (tabId > 0 && m_frame.m_displayTabMgr.m_tabs.FindById(tabId))
        m_frame.m_displayTabMgr.m_nCurrentTabId = tabId;
}

// Carries out a click on an item: moves the highlight to it, then selects or shows what it stands
// for. The record must come from the current tree. Nothing happens without a system.
void CTreeSystem::ActivateItem(SystemTreeItem* record)
{
    CSystem* system = m_frame.m_pSystem;
    if (!record || !system)
        return;
    // All flags are cleared before the one is set, so a single record is marked when the items are
    // recoloured.
    for (const auto& r : m_records)
        r->m_bHighlighted = false;
    record->m_bHighlighted = true;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        ApplyHighlight(*it);

    void* object = record->m_pObject;
    switch (TypeOf(record)) {
    case TREE_GRAPHIC: {
        auto* graphic = static_cast<CGraphic*>(object);
        // The four component cases follow the same order: drop the old selection, select the
        // object, bring its tab forward, then emit. Receivers of the signal therefore find
        // selection and tab already up to date.
        ClearComponentSelection();
        system->m_graphicMgr.Select(graphic, true, false, false);
        ShowTabOf(graphic->m_nTabId);
        Q_EMIT ComponentActivated(TREE_GRAPHIC, object);
        break;
    }
    case TREE_CHART: {
        auto* chart = static_cast<CChart*>(object);
        ClearComponentSelection();
        AddToSelection(system->m_listSelectedCharts, chart);
        ShowTabOf(chart->TabId());
        Q_EMIT ComponentActivated(TREE_CHART, object);
        break;
    }
    case TREE_INPUT_WINDOW: {
        auto* window = static_cast<CUDPGauge*>(object);
        ClearComponentSelection();
        AddToSelection(system->m_listSelectedInputWindows, window);
        ShowTabOf(window->m_nTabId);
        Q_EMIT ComponentActivated(TREE_INPUT_WINDOW, object);
        break;
    }
    case TREE_OUTPUT_WINDOW: {
        auto* window = static_cast<COutputWindow*>(object);
        ClearComponentSelection();
        AddToSelection(system->m_listSelectedOutputWindows, window);
        ShowTabOf(window->m_nTabId);
        Q_EMIT ComponentActivated(TREE_OUTPUT_WINDOW, object);
        break;
    }
    case TREE_DATA_SOURCES:
        m_frame.SelectSourcesOfKind(SOURCE_UDP, true, true);
        m_frame.SelectSourcesOfKind(SOURCE_SERIAL, true, false);
        m_frame.SelectSourcesOfKind(SOURCE_CSV, true, false);
        m_frame.ShowSource(nullptr);
        break;
    case TREE_UDP_PORTS:
    case TREE_COM_PORTS:
    case TREE_CSV_FILES:
        // The subtraction turns the type code into a source kind: 50 gives 0 for UDP, 51 gives 1
        // for serial and 52 gives 2 for CSV. It relies on the three tree codes staying consecutive
        // and in the order of the source kinds.
        m_frame.SelectSourcesOfKind(TypeOf(record) - TREE_UDP_PORTS, true, true);
        m_frame.ShowSource(nullptr);
        break;
    case TREE_DATA_TARGETS:
        m_frame.SelectTargetsOfKind(TARGET_UDP, true, true);
        m_frame.SelectTargetsOfKind(TARGET_COM, true, false);
        m_frame.ShowTarget(nullptr);
        break;
    case TREE_UDP_TARGETS:
    case TREE_COM_TARGETS:
        // Works like the source groups: 53 gives 0 for UDP and 54 gives 1 for COM, so these codes
        // must keep step with the target kinds.
        m_frame.SelectTargetsOfKind(TypeOf(record) - TREE_UDP_TARGETS, true, true);
        m_frame.ShowTarget(nullptr);
        break;
    case TREE_SOURCE: {
        auto* entry = static_cast<CDataSourceVL*>(object);
        // Read before SelectSource, which may itself change the shown source. If the entry was on
        // show already, the component selection is kept and ShowSource is not called.
        const bool shown = m_frame.ShownSource() == entry;   // the selection may show it
        m_frame.SelectSource(entry->id, true);
        if (!shown) {
            ClearComponentSelection();
            m_frame.ShowSource(entry);
        }
        break;
    }
    case TREE_UDP_TARGET:
    case TREE_COM_TARGET: {
        // a target item shows its target in the target pane
        auto* target = static_cast<CDataTargetBase*>(object);
        // The entry found by id must still hold this very target; otherwise the click only moves
        // the highlight and the target pane is left alone.
        if (CDataTargetVL* entry = m_frame.FindDataTarget(target->id); entry && entry->m_pTarget == target) {
            m_frame.SelectTarget(entry->id, true);
            m_frame.ShowTarget(entry);
        }
        break;
    }
    case TREE_SENSOR_TEMPLATE: {
        // templates of every source kind are found through the registry
        auto* sensor = static_cast<CUDPSourceSensorItem*>(object);
        // The template knows its source only by id. If no entry has that id, the component
        // selection stays as it was.
        if (CDataSourceVL* entry = m_frame.FindDataSource(sensor->m_nSourceId)) {
            ClearComponentSelection();
            entry->SelectSensorItem(sensor, true, false);
        }
        break;
    }
    // The root, the component groups and the detail lines select nothing, yet the highlight has
    // already left the previous item and the redraw below still runs.
    default: break;
    }
    m_frame.Hooks().RedrawAll();
    viewport()->update();
}

// Handles selection changes made by mouse or keyboard. The flag stops changes made during an
// activation from starting another one. Single selection mode means the first item is the only
// one.
void CTreeSystem::OnSelectionChanged()
{
    if (m_bActivating || !m_frame.m_pSystem)
        return;
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (items.isEmpty())
        return;
    m_bActivating = true;
    ActivateItem(RecordOf(items.first()));
    m_bActivating = false;
}

// Without a match the result is 0 and title is left untouched. Sources are absent from the table
// because their menu depends on the source kind, which the type code does not tell;
// contextMenuEvent settles that.
int CTreeSystem::MenuOf(qint32 type, QString* title)
{
    struct Menu
    {
        qint32 type;
        int id;
        const char* title;
    };
    static const Menu menus[] = {
        {TREE_GRAPHIC, 388, "Graphic Element"},       {TREE_CHART, 474, "Dynamic Chart Props"},
        {TREE_ROOT, 404, "UDP Sources"},              {TREE_UDP_PORTS, 404, "UDP Sources"},
        {TREE_UDP_TARGETS, 1129, "UDP Targets"},      {TREE_INPUT_WINDOW, 319, "Input Window Properties"},
        {TREE_OUTPUT_WINDOW, 472, "Output Window Properties"}, {TREE_UDP_TARGET, 431, "UDP Target"},
    };
    for (const Menu& menu : menus) {
        if (menu.type == type) {
            if (title)
                *title = QLatin1String(menu.title);
            return menu.id;
        }
    }
    return 0;
}

void CTreeSystem::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->pos());
    SystemTreeItem* record = RecordOf(item);
    if (!record)
        return;
    // setCurrentItem would activate the item through OnSelectionChanged, so the flag holds that
    // back and ActivateItem is called once directly. The direct call also covers an item that was
    // already current, for which no selection change is signalled.
    m_bActivating = true;
    setCurrentItem(item);
    m_bActivating = false;
    ActivateItem(record);
    QString title;
    int menu = MenuOf(TypeOf(record), &title);
    // a UDP source's item opens the source's own menu
    if (TypeOf(record) == TREE_SOURCE && static_cast<CDataSourceVL*>(record->m_pObject)->m_nKind == SOURCE_UDP) {
        menu = kUdpSourceMenu;
        title = QStringLiteral("UDP Source Properties");
    }
    // Types without a menu, including serial and CSV sources, are still activated by the right
    // click but emit no request.
    if (menu)
        Q_EMIT ContextMenuRequested(menu, title, event->globalPos());
}

// Leaves a margin round the tree and returns 0, or 1 for a null rectangle. For a client area of
// 300 by 400 and an offset of 10, right() is 299 and bottom() is 399, so the tree sits at (10, 10)
// with width 279 and height 389 - 10 = 379.
int CTreeSystem::Reposition(const QRect* rect, int topOffset)
{
    if (!rect)
        return 1;
    const int top = rect->top() + topOffset;
    setGeometry(10, top, rect->right() - 20, (rect->bottom() - 10) - top);
    show();
    return 0;
}

// ---------------------------------------------------------------- pane

CPaneSystem::CPaneSystem(CMainFrameCore& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName(QStringLiteral("c402"));
    setWindowTitle(QStringLiteral("System Tree View"));
    CreateTree();
}

// Called again, it keeps the existing tree widget and only refills and places it, so pointers to
// the tree stay valid while pointers to its items do not. The pane is the tree's parent and
// deletes it.
void CPaneSystem::CreateTree()
{
    if (!m_pTree)
        m_pTree = new CTreeSystem(m_frame, this);
    m_pTree->Rebuild();
    const QRect client = rect();
    m_pTree->Reposition(&client, 10);
}

void CPaneSystem::RefreshTree()
{
    if (m_pTree)
        m_pTree->Rebuild();
}

// The tree is placed by hand and not by a layout, so each resize must fit it again, with the same
// offset of 10 as in CreateTree.
void CPaneSystem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect client = rect();
    if (m_pTree)
        m_pTree->Reposition(&client, 10);
}
