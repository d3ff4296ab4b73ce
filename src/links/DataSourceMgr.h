#pragma once
// The data-source registry: one entry per data source of the project, whatever its
// kind, so that panes, dialogs and the re-linking reach "a source" by id. Every
// generic operation goes through an entry and forwards by its kind; an entry of
// any other kind answers 0, false or null and does nothing. The registry refers to
// the sources; their managers own them. User-interface thread only.

#include "links/DataSourceBase.h"
#include "model/ComboRows.h"
#include "model/NodeList.h"

#include <QString>

class CUDPSourceSensorItem;
class CUDPSourceSensorItemElement;

class CDataSourceVL : public CNode
{
public:
    CDataSourceVL();
    ~CDataSourceVL() override;

    // The source when the entry is of one of the source kinds, else null.
    CDataSourceBase* Source() const;

    int ResumeReceiving();
    int PauseReceiving();
    bool IsReceiving() const;
    int ResetData();
    QString GetName() const;
    bool HasPrefix() const;
    int GetPrefix(QString& out) const;
    bool GetShowActivity() const;
    void SetShowActivity(bool show);
    void SetSelected(bool selected);
    void MovePanel(qint32 x, qint32 y);
    bool OnPanelClick();
    int GetSensorItemCount() const;
    CUDPSourceSensorItem* GetFirstSensorNode() const;
    int GetSelectedSensorCount() const;
    CUDPSourceSensorItem* GetFirstSelectedSensor() const;
    int ClearSensorSelection();
    void SelectSensorItem(CUDPSourceSensorItem* item, bool select, bool clearFirst);
    CUDPSourceSensorItem* FindSensorItemById(qint32 id) const;
    CUDPSourceSensorItem* FindSensorItemByExtId(qint32 key) const;
    int DeleteSensorItem(CUDPSourceSensorItem* item);
    int ImportSensorItems(const QString& path);

    qint32 m_nKind = 0;                    // DataSourceKind
    qint32 m_nSourceId = 0;                // equals the entry's id
    CDataSourceBase* m_pSource = nullptr;  // not owned
};

class CDataSourceMgr
{
public:
    CDataSourceMgr() = default;
    ~CDataSourceMgr();
    CDataSourceMgr(const CDataSourceMgr&) = delete;
    CDataSourceMgr& operator=(const CDataSourceMgr&) = delete;

    // An entry under the id, or under a newly drawn one for id 0. Null, nothing
    // added, when it cannot be allocated.
    CDataSourceVL* AddSource(qint32 id, qint32 kind, CDataSourceBase* source);
    // Null for ids of 0 or below.
    CDataSourceVL* FindById(qint32 id) const;
    // Removes and deletes the entry (never the source).
    void RemoveEntry(CDataSourceVL* entry);
    int DeleteAll();
    int GetCount() const { return m_entries.GetCount(); }

    // Every source as "UDP: %s", "COM: %s" or "CSV: %s"; the entry with the id chosen.
    ComboRows FillSourceCombo(qint32 id) const;
    // The CSV sources only.
    ComboRows FillCSVSourceCombo(qint32 id) const;
    // The templates of the entry's source as "(id: %d) %s" (external id, name); the
    // template with the id chosen.
    static ComboRows FillSensorItemCombo(const CDataSourceVL* entry, qint32 id);
    // The elements in use by name; element n chosen.
    static ComboRows FillElementCombo(CUDPSourceSensorItem* item, int n);

    // Every source drops the consumer's subscriptions, then the consumer drops its
    // binding: a chart its traces (31), a window its sensor (70, 72). Returns 0.
    int UnsubscribeConsumer(CNode* consumer, qint32 category);
    // The consumer's own binding dropped by category: a chart's traces, a window's sensor.
    static void DetachConsumer(CNode* consumer, qint32 category);

    CNodeList m_entries;   // CDataSourceVL, owned
};
