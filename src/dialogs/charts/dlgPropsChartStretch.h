#pragma once
// "Stretch Column-Bar Chart Properties": the chart's title and scale and every
// setting of its bar, on a working copy of the bar that OK copies back; and the
// font-and-colour dialog of its "Font..." buttons.

#include "charts/ChartStretchColBar.h"
#include "dialogs/charts/ChartDialogs.h"

#include <QDialog>

class CDataSourceMgr;
class CSourceChain;

namespace Ui {
class dlgPropsChartStretch;
class dlgChartFont;
} // namespace Ui

class CdlgChartFont : public QDialog
{
    Q_OBJECT
public:
    CdlgChartFont(const QFont& font, COLORREF colour, QWidget* parent = nullptr);
    ~CdlgChartFont() override;

    QFont ChosenFont() const;
    COLORREF ChosenColour() const;

private:
    void ShowSample();

    Ui::dlgChartFont* m_ui;
};

class CdlgPropsChartStretch : public QDialog
{
    Q_OBJECT
public:
    CdlgPropsChartStretch(CChart& chart, CDataSourceMgr& sources, QWidget* parent = nullptr);
    ~CdlgPropsChartStretch() override;

    qint32 SourceId() const;
    qint32 SensorId() const;
    qint32 Element() const;
    // The working copy (tests look at it).
    const CChartStretchColBar& WorkingCopy() const { return m_copy; }

public Q_SLOTS:
    void accept() override;

private:
    void RefreshControls();
    void ChooseFont(bool value);

    CChart& m_chart;
    CChartStretchColBar m_copy;
    CSourceChain* m_chain;
    bool m_bFilling = false;
    Ui::dlgPropsChartStretch* m_ui;
};
