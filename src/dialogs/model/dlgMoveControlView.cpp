/*
 * Fills a combo box with the display tabs, each row carrying its tab's id, and keeps the id of the
 * row the user activates for the caller to read after OK.
 */
#include "dialogs/model/dlgMoveControlView.h"

#include "model/DisplayTab.h"
#include "model/DisplayTabMgr.h"

#include "ui_dlgMoveControlView.h"

CdlgMoveControlView::CdlgMoveControlView(const CDisplayTabMgr& tabs, qint32 selectedTabId, QWidget* parent)
    : QDialog(parent), m_nSelectedTabId(selectedTabId), m_ui(new Ui::dlgMoveControlView)
{
    m_ui->setupUi(this);
    int preselect = -1;
    for (const CDisplayTab* tab : tabs.m_tabs.Items<CDisplayTab>()) {
        if (tab->id == selectedTabId && preselect < 0)
            preselect = m_ui->c1022->count();
        m_ui->c1022->addItem(tab->m_strName, tab->id);
    }
    // Still -1 when no tab has the given id: the box then shows no choice, while SelectedTabId
    // goes on returning the id handed in.
    m_ui->c1022->setCurrentIndex(preselect);
    connect(m_ui->c1022, &QComboBox::activated, this,
            [this](int index) { m_nSelectedTabId = m_ui->c1022->itemData(index).toInt(); });
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgMoveControlView::~CdlgMoveControlView()
{
    delete m_ui;
}
