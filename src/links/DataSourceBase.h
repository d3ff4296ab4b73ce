#pragma once
// What every data source kind (UDP source, serial port, CSV source) shares: its
// sensor templates and their selection, the prefix its rows begin with, its
// panel, its raw-row ring, its receive rate, its receiving thread, and the
// handling of a row matched to one of its templates. The kinds add their
// transport, their decoding settings and their record.
//
// Threads: the user-interface thread changes templates and subscriptions holding
// vx::ModelLock(); the receiving thread handles each matched row under the same lock.

#include "model/CircularTextBuffer.h"
#include "model/NodeList.h"
#include "model/RollingStats.h"
#include "platform/Geometry.h"
#include "platform/MyThread.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

class CArchive;
class CSystem;
class CUDPSourceSensorItem;
struct SystemTreeItem;

enum DataSourceKind : qint32 { SOURCE_UDP = 0, SOURCE_SERIAL = 1, SOURCE_CSV = 2 };

class CDataSourceBase : public CNode
{
public:
    // Room of the prefix field: 31 bytes and the terminating zero.
    static constexpr int kPrefixBytes = 32;
    static constexpr int kMaxPrefixLength = kPrefixBytes - 1;

    CDataSourceBase();
    // Stops the thread and deletes the templates with their subscribers. Windows bound
    // to them are not touched here: deletion paths call DeleteAllSensors first.
    ~CDataSourceBase() override;
    CDataSourceBase(const CDataSourceBase&) = delete;
    CDataSourceBase& operator=(const CDataSourceBase&) = delete;

    virtual int Kind() const = 0;   // DataSourceKind

    // Receiving. The defaults drive m_thread the way UDP and CSV sources do; a
    // source without a thread answers START_NOTHREAD, 0 and false.
    // START_NOTHREAD; START_ISACTIVE (and the thread asked to stop) while it runs;
    // else START_SUCCESS with the thread running and released.
    virtual int ResumeReceiving();
    // 1 when a running thread was paused, else 0.
    virtual int PauseReceiving();
    virtual bool IsReceiving() const;
    // With a thread: stops the live system's simulation sender, rewinds the source's
    // data (RewindData), empties the ring and resets every chart's data. Returns 0.
    virtual int ResetData();
    // Reads a sensor template file into the source (SensorTemplateFile::ImportFile);
    // the number of lines read, the header included, 0 when the file could not be read.
    virtual int ImportSensorItems(const QString& path);
    // Moves the panel to (x, y) keeping its size; x below 20 puts it at 0.
    virtual void MovePanel(qint32 x, qint32 y);
    virtual void SetShowActivity(bool show) { m_bShowActivity = show; }
    bool GetShowActivity() const { return m_bShowActivity; }
    virtual bool OnPanelClick() { return false; }

    // Prefix: the text and length as given, the text's Latin-1 bytes zero-padded in
    // m_szPrefix up to the length cut to 0..31, and the prefix switched on.
    void SetPrefix(const QString& text, int length);
    // While the prefix is on: the prefix in `out` and its length; else 0.
    int GetPrefix(QString& out) const;
    bool HasPrefix() const { return m_bUsePrefix; }

    // The selected flag and its system-tree item's mark.
    void SetSelected(bool selected);

    // Templates.
    // A new template with the id (0 draws one), the name, this source's id and system model.
    virtual CUDPSourceSensorItem* AddSensor(qint32 id, const QString& name);
    CUDPSourceSensorItem* FindSensorItemById(qint32 id) const;
    CUDPSourceSensorItem* FindSensorByExternalId(qint32 key) const;
    // The template whose ID text is the key, ignoring case.
    CUDPSourceSensorItem* FindSensorByName(const QString& key) const;
    int GetSensorItemCount() const { return m_sensors.GetCount(); }
    // Gives the source and its templates the system model, under the model lock.
    void SetSystem(CSystem* system);
    CUDPSourceSensorItem* GetFirstSensorNode() const;
    // Unbinds the windows and charts that show it, deletes its subscribers, takes it
    // out of the selection and deletes it. Returns 0.
    int DeleteSensorItem(CUDPSourceSensorItem* item);
    // DeleteSensorItem for every template.
    int DeleteAllSensors();
    // clearFirst empties the selection first; then the template joins (once) or leaves
    // it, its flag and its tree item's mark following.
    void SelectSensorItem(CUDPSourceSensorItem* item, bool select, bool clearFirst);
    int ClearSensorSelection();
    int GetSelectedSensorCount() const { return m_selectedSensors.GetCount(); }
    CUDPSourceSensorItem* GetFirstSelectedSensor() const;
    // Deletes the subscribers of the consumer (in that category) from every template.
    // Returns how many.
    int RemoveSubscribersOf(qint32 category, const CNode* consumer);

    // A row matched to one of this source's templates: the template counts it and,
    // when it has subscribers, takes fields[firstValue...] as its value texts and
    // distributes them, stamped with rowTimeMs (the run time the row belongs to; none:
    // now). Returns whether the values were distributed.
    bool HandleMatchedRow(CUDPSourceSensorItem& item, const QStringList& fields, int firstValue,
                          std::optional<double> rowTimeMs = std::nullopt);
protected:
    // Reads count templates from a record; each gets the source's system model and
    // joins the list under the model lock once read.
    void ReadSensorItems(CArchive& ar, qint32 count);
    // The part of ResetData that a source kind adds (a CSV source replays from the top).
    virtual void RewindData() {}

public:
    // Adds count to the current 500 ms window; closed windows go into the rate
    // statistics, and the rate is twice their mean (windows per second).
    void UpdateRate(int count);
    // The rate a panel shows: 0 unless the source runs and rows came within the last
    // second (the statistics keep the last figure while nothing arrives).
    double ShownRate(bool running) const;
    static constexpr quint32 kRateQuietMs = 1000;

    QString m_strName;
    QString m_strDescription;
    CNodeList m_sensors;            // CUDPSourceSensorItem, owned
    CNodeList m_selectedSensors;    // refers
    char m_szPrefix[kPrefixBytes] = {};
    qint32 m_nPrefixLength = 0;
    std::atomic<bool> m_bUsePrefix{false};
    QString m_strPrefix;
    std::atomic<bool> m_bShowActivity{true};
    std::atomic<bool> m_bKeyIsExternalId{false};   // keys are external ids, not ID texts
    bool m_bSelected = false;
    SystemTreeItem* m_pTreeItem = nullptr;
    RECT m_rcPanel;
    RECT m_rcRows;                  // the open panel's raw list
    CSystem* m_pSystem = nullptr;   // not owned; handed to every template
    CCircularTextBuffer m_rawRows;  // the latest raw rows
    RollingStats m_rateStats;
    qint32 m_nRateCount = 0;
    double m_dRateWindowStart = 0.0;                 // tick (ms)
    std::atomic<double> m_dMessagesPerSecond{0.0};   // shown on the panel
    std::atomic<quint32> m_nLastRowTick{0};          // tick (ms) of the latest rows
    std::atomic<bool> m_bRowsCounted{false};
    CThreadHolder m_thread;         // the receiving thread and its start event
};
