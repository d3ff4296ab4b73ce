#pragma once
// The CSV timeline's dialogs: "CSV Datafile TimeLine Properties" chooses the CSV
// source and manages the bookmarks and data views of a working copy of the
// timeline; "Data Bookmark Properties" edits a bookmark's name; "Data View
// Properties" a data view's name, column and colours. Cancel changes nothing.

#include "charts/ChartCSVTimeline.h"

#include <QDialog>

class CChart;
class CDataSourceMgr;
class CMainFrameCore;

namespace Ui {
class dlgTimeline;
class dlgBookmark;
class dlgTimelineDataset;
} // namespace Ui

class CdlgBookmark : public QDialog
{
    Q_OBJECT
public:
    // lastRow >= 0: the bookmark's row is chosen too, from 0 to lastRow (a new one).
    CdlgBookmark(CChartCSVBookmark* bookmark, QWidget* parent = nullptr, qint32 lastRow = -1);
    ~CdlgBookmark() override;

public Q_SLOTS:
    void accept() override;

private:
    CChartCSVBookmark* m_pBookmark;
    QString m_strProposedName;
    Ui::dlgBookmark* m_ui;
};

class CdlgTimelineDataset : public QDialog
{
    Q_OBJECT
public:
    CdlgTimelineDataset(CChartCSVDataSet* dataSet, QWidget* parent = nullptr);
    ~CdlgTimelineDataset() override;

    const CChartCSVDataSet& Working() const { return m_working; }

public Q_SLOTS:
    void accept() override;

private:
    CChartCSVDataSet* m_pDataSet;
    CChartCSVDataSet m_working;
    Ui::dlgTimelineDataset* m_ui;
};

class CdlgTimeline : public QDialog
{
    Q_OBJECT
public:
    CdlgTimeline(CChartCSVTimeline* timeline, CDataSourceMgr& sources, QWidget* parent = nullptr);
    ~CdlgTimeline() override;

    qint32 SourceId() const { return m_nSourceId; }
    const CChartCSVTimeline& Working() const { return m_working; }

public Q_SLOTS:
    void accept() override;

private:
    void FillLists();
    void UpdateControls();
    // The lists filled again and the buttons enabled to match.
    void Refresh();
    void AddBookmark();
    void EditBookmark();
    void DeleteBookmark();
    void DeleteAllBookmarks();
    void AddDataView();
    void EditDataView();
    void DeleteDataView();
    void DeleteAllDataViews();

    CChartCSVTimeline* m_pTimeline;
    CChartCSVTimeline m_working;
    CDataSourceMgr& m_sources;
    qint32 m_nSourceId = 0;
    qint32 m_nBookmarkId = 0;
    qint32 m_nDataViewId = 0;
    Ui::dlgTimeline* m_ui;
};

// The properties of a timeline chart: on OK the chart's subscriptions go and its
// timeline binds the chosen source. True when confirmed.
bool EditTimelineProperties(QWidget* parent, CMainFrameCore& core, CChart& chart);
