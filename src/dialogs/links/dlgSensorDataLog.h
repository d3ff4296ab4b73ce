#pragma once
// "Sensor Data Log Properties" of a data-log window: its name, the log file (view,
// clear, delete), the source, template and value columns, the row options and a
// preview of the file's layout. It edits copies; the caller applies them to the
// window after OK (ApplyTo). Only the file buttons and OK's restructuring touch
// the file at once, each after the user confirmed it.

#include "display/GaugeProperties.h"
#include "model/NodeList.h"

#include <QDialog>
#include <QRect>

namespace Ui {
class dlgSensorDataLog;
} // namespace Ui

class CDataSourceMgr;
class CDataSourceVL;
class CSensorDataLoggerItem;
class CUDPGauge;
class CUDPSourceSensorItem;
class QPainter;

class CdlgSensorDataLog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kCellWidth = 80;
    static constexpr int kCellHeight = 18;
    static constexpr int kMaxPrecision = 6;
    // The window must have its logger (every data-log window owns one).
    CdlgSensorDataLog(CUDPGauge& window, const CDataSourceMgr& sources, QWidget* parent = nullptr);
    ~CdlgSensorDataLog() override;

    // Results after OK.
    const CGaugeProperties& Record() const { return m_record; }
    const CNodeList& Columns() const { return m_columns; }   // CSensorDataLoggerItem
    QString Path() const { return m_strPath; }
    QString FileTitle() const { return m_strTitle; }
    QString FileExt() const { return m_strExt; }
    bool HeaderRow() const { return m_bHeaderRow; }
    bool SensorIdColumn() const { return m_bSensorId; }
    bool SampleColumn() const { return m_bSample; }
    bool TimeColumn() const { return m_bTime; }
    bool WritingEnabled() const { return m_bWriting; }

    // The results into the window and its logger: the window leaves every source, takes
    // the record, columns and options, its file is opened again with the chosen path and
    // it subscribes to the chosen template. False when it found no template to follow.
    bool ApplyTo(CUDPGauge& window, CDataSourceMgr& sources) const;

    // The file layout with made-up values, in cells of 80 x 18 px over the area.
    void DrawStructurePreview(QPainter& painter, const QRect& area) const;
    // What is wrong with a typed log-file path, or nothing. An empty path is fine (no file).
    static QString CheckPath(const QString& path);

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void RefreshFileButtons();
    void FillLists();
    void ChooseSource(int row);
    void ChooseSensor(int row);
    void AddColumn(int element);
    void OnChosenRow(int row);
    void OnAvailableRow(int row);
    void OnPrecision(int value);
    void OnHeaderRow(bool on);
    void Browse();
    void ViewFile();
    void ClearData();
    void DeleteFile();
    bool WriteHeaderRow();
    // The file at the path is emptied by OK (Cancel leaves it and the logging as they
    // were); till then the dialog counts it as empty.
    void EmptyFile();
    // More than a line end in the file at path, as the dialog has it.
    bool HoldsData(const QString& path) const;
    CSensorDataLoggerItem* SelectedColumn() const;
    void DrawPreviewColumn(QPainter& painter, const CSensorDataLoggerItem& column, int number, const QRect& area,
                           bool header, quint32 cell, quint32 frame) const;

    CUDPGauge& m_window;
    const CDataSourceMgr& m_sources;
    CGaugeProperties m_record;
    CNodeList m_columns;   // CSensorDataLoggerItem, owned
    QString m_strPath;
    QString m_strClearPath;   // the file OK empties first (none: empty)
    QString m_strTitle;
    QString m_strExt;
    bool m_bHeaderRow = false;
    bool m_bSensorId = false;
    bool m_bSample = false;
    bool m_bTime = false;
    bool m_bWriting = true;
    bool m_bLineFeed = true;
    CDataSourceVL* m_pSource = nullptr;
    CUDPSourceSensorItem* m_pSensor = nullptr;
    int m_nAvailableElement = -1;   // remembered selection of the available list
    int m_nChosenElement = -1;      // remembered selection of the chosen list
    Ui::dlgSensorDataLog* m_ui;
};
