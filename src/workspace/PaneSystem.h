#pragma once
// The "System Tree View" pane: the whole project as one tree (sources with their
// templates and consumers, targets with their commands, every component with what
// feeds it). Rebuilt from scratch after each change. The tree owns its records; the
// model objects are never given pointers into them, so nothing dangles after a
// rebuild: the tree finds an object's record by looking it up.

#include "model/SystemTreeItem.h"

#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <vector>

class CChart;
class CGraphic;
class CMainFrameCore;
class COutputWindow;
class CUDPGauge;
class CUDPSourceSensorItem;
class CDataSourceVL;

// The item type codes of the tree's records (kept in SystemTreeItem::m_nWord2).
enum SystemTreeItemType : qint32 {
    TREE_GRAPHIC = 25,
    TREE_CHART = 31,
    TREE_INPUT_WINDOW = 70,
    TREE_OUTPUT_WINDOW = 72,
    TREE_SOURCE = 73,
    TREE_UDP_TARGET = 80,
    TREE_COM_TARGET = 81,   // our own: serial command targets are listed too
    TREE_SENSOR_TEMPLATE = 82,
    TREE_WINDOW_SENSOR = 83,
    TREE_TARGET_COMMAND = 84,
    TREE_WINDOW_COMMAND = 85,
    TREE_CHART_TRACE = 86,
    TREE_CONSUMER = 88,
    TREE_ROOT = 47,
    TREE_DATA_SOURCES = 48,
    TREE_DATA_TARGETS = 49,
    TREE_UDP_PORTS = 50,
    TREE_COM_PORTS = 51,
    TREE_CSV_FILES = 52,
    TREE_UDP_TARGETS = 53,
    TREE_COM_TARGETS = 54,
    TREE_INPUT_WINDOWS = 55,
    TREE_OUTPUT_WINDOWS = 56,
    TREE_GRAPHICS = 57,
    TREE_CHARTS = 58,       // our own: charts have a group of their own
};

// Roles of a tree item's data: its record and its image index.
constexpr int kTreeRecordRole = Qt::UserRole;
constexpr int kTreeImageRole = Qt::UserRole + 1;
// The highlight of a selected object's item.
constexpr QRgb kTreeHighlight = 0xFF2F4F4F;   // RGB(47, 79, 79)

class CTreeSystem : public QTreeWidget
{
    Q_OBJECT
public:
    CTreeSystem(CMainFrameCore& frame, QWidget* parent = nullptr);
    ~CTreeSystem() override;

    void Rebuild();
    void Clear();
    QTreeWidgetItem* AddInputWindow(CUDPGauge* window, bool expand);
    QTreeWidgetItem* AddOutputWindow(COutputWindow* window, bool expand);
    QTreeWidgetItem* AddChart(CChart* chart, bool expand);
    QTreeWidgetItem* AddGraphic(CGraphic* graphic, bool expand);
    // clearOthers clears every highlight first; item (may be null) is highlighted.
    void SetHighlight(QTreeWidgetItem* item, bool clearOthers);
    // The record of the first item standing for the object (type given), or null.
    SystemTreeItem* FindRecord(const void* object, qint32 type) const;
    QTreeWidgetItem* ItemOf(const SystemTreeItem* record) const;
    // The object's item marked or unmarked (the canvas's selections show here).
    void HighlightObject(const void* object, qint32 type, bool highlighted);
    void ActivateItem(SystemTreeItem* record);
    int Reposition(const QRect* rect, int topOffset);
    // The menu of a UDP source's item.
    static constexpr int kUdpSourceMenu = 403;
    // The menu id and title a right click on a record of the type opens; 0 for none
    // (a UDP source's item opens kUdpSourceMenu).
    static int MenuOf(qint32 type, QString* title = nullptr);

    static SystemTreeItem* RecordOf(const QTreeWidgetItem* item);
    static qint32 TypeOf(const SystemTreeItem* record) { return record ? record->m_nWord2 : 0; }

Q_SIGNALS:
    // The canvas view's context-menu routine opens the menu (see MenuOf).
    void ContextMenuRequested(int menuId, const QString& title, const QPoint& globalPos);
    // A component was activated: the view shows its contextual ribbon.
    void ComponentActivated(int type, void* object);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, qint32 type, const QString& text, void* object,
                                int image);
    void AddSensorTemplate(QTreeWidgetItem* parent, CUDPSourceSensorItem* item);
    void AddSource(CDataSourceVL* entry);
    void ApplyHighlight(QTreeWidgetItem* item);
    void ClearComponentSelection();
    void ShowTabOf(qint32 tabId);
    void OnSelectionChanged();

    CMainFrameCore& m_frame;
    std::vector<std::unique_ptr<SystemTreeItem>> m_records;
    QTreeWidgetItem* m_groups[12] = {};
    bool m_bActivating = false;
};

class CPaneSystem : public QWidget
{
    Q_OBJECT
public:
    CPaneSystem(CMainFrameCore& frame, QWidget* parent = nullptr);

    // Rebuilds the tree (nothing without it).
    void RefreshTree();
    void CreateTree();
    CTreeSystem* Tree() const { return m_pTree; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CMainFrameCore& m_frame;
    CTreeSystem* m_pTree = nullptr;
};
