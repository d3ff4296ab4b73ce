#include "workspace/bvxlinkView.h"

#include "workspace/MainFrame.h"

#include <QPainter>

CbvxlinkView::CbvxlinkView(CMainFrame* frame, QWidget* parent)
    : QWidget(parent), m_pMainFrame(frame), m_runControl(frame->Core())
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
    setFocusPolicy(Qt::StrongFocus);
    // the simulation sender ends with the view it serves
    m_runControl.SetView(this);
}

void CbvxlinkView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
