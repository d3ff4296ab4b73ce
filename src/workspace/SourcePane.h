#pragma once
// The "Selected Data Source" pane: one source of any kind at a time, its figures,
// the buttons that forward to the main frame's source operations, and the sensor
// list (one row per sensor template, one column per element value).

#include <QHash>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

class CDataSourceVL;
class CMainFrameCore;
class CUDPSourceSensorItem;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Row colours of the report lists, as 0x00BBGGRR.
constexpr int kListRowColour = 0x00F5F0F0;            // (240, 240, 245)
constexpr int kListAlternateRowColour = 0x00F8F8F8;   // (248, 248, 248)
// Images of the activity column: a row with traffic, an idle row.
constexpr int kImageActive = 0;
constexpr int kImageIdle = 4;
// The row's image index, kept in column 0 for tests and repainting.
constexpr int kRowImageRole = Qt::UserRole + 1;

// The activity pictures of both report lists (16 x 16, drawn once).
QIcon ActivityIcon(int image);
// Places a pane's report list below its controls, as the panes do on resize.
void PlaceListControl(QWidget* list, const QRect& pane, int offset);

class CListUDPSourceMap : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int kFixedColumns = 5;
    static constexpr int kValueColumns = 50;
    static constexpr int kLastFixedColumn = 4;

    explicit CListUDPSourceMap(QWidget* parent = nullptr);

    // Empties the list and builds its 55 columns.
    void Initialize();
    // One row per sensor template of the entry's source (none for null).
    void ShowSource(CDataSourceVL* entry);
    void InsertSensorRow(CUDPSourceSensorItem* sensor, int row, bool alternate);
    // Rates from the templates' row counters since each row's window began; a window
    // of 2000 ms or more starts anew. Value texts are refreshed with them.
    void UpdateRates();
    // The "Gauges" column anew: windows bound or unbound since the rows were made.
    void RefreshGaugeCounts();
    CUDPSourceSensorItem* SensorOfRow(int row) const;
    CDataSourceVL* Entry() const { return m_pEntry; }

private:
    // Each shown template's rate window: the received-row count and the tick it began.
    struct RateWindow
    {
        qint32 rows = 0;
        quint32 start = 0;
    };
    void FillValues(int row, const CUDPSourceSensorItem& sensor);

    CDataSourceVL* m_pEntry = nullptr;
    QHash<const CUDPSourceSensorItem*, RateWindow> m_windows;
};

class CPaneUDPSource : public QWidget
{
    Q_OBJECT
public:
    explicit CPaneUDPSource(CMainFrameCore& frame, QWidget* parent = nullptr);

    void ShowSource(CDataSourceVL* entry);
    void UpdateRateText();
    // WM_SENSOR_ACTIVITY: the rates of the sensor list and the source's rate text.
    void OnSensorActivity();
    // The idle update of the buttons' enabled states and texts.
    void UpdateControls();
    CDataSourceVL* CurrentSource() const;
    CListUDPSourceMap* List() const { return m_pList; }
    bool TimerRuns() const { return m_timer.isActive(); }
    void StopTimer() { m_timer.stop(); }

    // Opens "Import Sensors..." on a path (the button asks for one first).
    void ImportSensors(const QString& path);
    // "Edit...": the source's own dialog on a copy of its settings, then the main
    // frame's edit; whatever ran before runs on after OK and after Cancel.
    void EditCurrentSource();
    // "New": the UDP source wizard, then the main frame's creation.
    void NewSource();

Q_SIGNALS:
    // Operations that belong to the canvas view: the merger connects them.
    void EditSensorRequested(CDataSourceVL* entry, CUDPSourceSensorItem* sensor);
    void DeleteSensorRequested();
    void ExportSensorsRequested(CDataSourceVL* entry);
    void AddSensorRequested(CDataSourceVL* entry);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnComboChanged(int index);
    void OnPauseIncoming();
    void OnShowRawFeed(bool checked);
    void OnImportClicked();
    void OnListClicked(int row);
    void RefreshViews();

    CMainFrameCore& m_frame;
    CDataSourceVL* m_pEntry = nullptr;
    CListUDPSourceMap* m_pList;
    QComboBox* m_pCombo;
    QPushButton* m_pNew;
    QPushButton* m_pEdit;
    QPushButton* m_pPause;
    QPushButton* m_pFlush;
    QPushButton* m_pImport;
    QPushButton* m_pAddSensor;
    QPushButton* m_pEditSensor;
    QPushButton* m_pDeleteSensor;
    QPushButton* m_pExport;
    QCheckBox* m_pRawFeed;
    QLineEdit* m_pPort;
    QLineEdit* m_pActivity;
    QLineEdit* m_pPrefix;
    QLineEdit* m_pTotal;
    // Runs while a source is shown; its ticks change nothing.
    QTimer m_timer;
    // The idle update of the controls.
    QTimer m_idle;
    bool m_bFilling = false;
};
