#pragma once
// The design canvas: the same surface shows the panel being designed and, once started, the running panel.

#include "document/LiveRunControl.h"

#include <QWidget>

class CMainFrame;

class CbvxlinkView : public QWidget
{
    Q_OBJECT
public:
    explicit CbvxlinkView(CMainFrame* frame, QWidget* parent = nullptr);

    CMainFrame* MainFrame() const { return m_pMainFrame; }
    bool IsLive() const { return m_runControl.IsLive(); }
    // "Run", "Exit", "Demo Mode", the refresh timer and the primary check boxes.
    CLiveRunControl& RunControl() { return m_runControl; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CMainFrame* m_pMainFrame;
    CLiveRunControl m_runControl;
};
