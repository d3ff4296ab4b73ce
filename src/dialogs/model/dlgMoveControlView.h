#pragma once
// "Tab View Change": picks one display tab from the list, the given tab preselected.

#include <QDialog>

class CDisplayTabMgr;

namespace Ui {
class dlgMoveControlView;
}

class CdlgMoveControlView : public QDialog
{
    Q_OBJECT
public:
    // selectedTabId: the tab to preselect (none when no tab has that id).
    CdlgMoveControlView(const CDisplayTabMgr& tabs, qint32 selectedTabId, QWidget* parent = nullptr);
    ~CdlgMoveControlView() override;

    // The chosen tab's id; the preselection while nothing was chosen.
    qint32 SelectedTabId() const { return m_nSelectedTabId; }

private:
    qint32 m_nSelectedTabId;
    Ui::dlgMoveControlView* m_ui;
};
