#pragma once
// The dynamic map's dialogs: "Dynamic Map Properties" (the map's paths and
// coordinates, the background switch, path import) and "Path Properties" (one
// path's name, length, velocity, width and display switches, and its export).
// Both act on the live map and path; only the background switch waits for OK.

#include <QDialog>

class CChart;
class CChartMap;
class CChartMapPath;
class QListWidgetItem;

namespace Ui {
class dlgChartMap;
class dlgChartMapPath;
}

class CdlgChartMap : public QDialog
{
    Q_OBJECT
public:
    CdlgChartMap(CChart* chart, CChartMap* map, QWidget* parent = nullptr);
    ~CdlgChartMap() override;

    void FillLists();
    bool ShowBackground() const { return m_bShowBackground; }

private:
    void OnPathDoubleClick(QListWidgetItem* item);
    void OnImportPath();

    CChart* m_pChart;
    CChartMap* m_pMap;
    bool m_bShowBackground = true;
    Ui::dlgChartMap* m_ui;
};

class CdlgChartMapPath : public QDialog
{
    Q_OBJECT
public:
    // map may be null: the dialog edits the path alone.
    CdlgChartMapPath(CChartMap* map, CChartMapPath* path, QWidget* parent = nullptr);
    ~CdlgChartMapPath() override;

public Q_SLOTS:
    void accept() override;

private:
    void UpdateControls();
    // The path as the dialog shows it: name, length, speed, switches and width.
    void ApplyShown(CChartMapPath& path) const;

    CChartMap* m_pMap;
    CChartMapPath* m_pPath;
    // the display switches as the boxes show them
    bool m_flags[7] = {};
    QString m_strLengthShown;
    QString m_strVelocityShown;
    Ui::dlgChartMapPath* m_ui;
};

// The map chart's properties: on OK the map takes the background switch. True on OK.
bool EditMapProperties(QWidget* parent, CChart& chart);
// What the map's path menu asked for (a menu id): the path, scale or rotation dialog
// on the selected path, applied on OK. True when the path changed.
bool OpenMapRequest(QWidget* parent, CChart& chart, int request);
