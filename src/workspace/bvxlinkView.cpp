#include "workspace/bvxlinkView.h"

#include <QPainter>

CbvxlinkView::CbvxlinkView(CMainFrame* frame, QWidget* parent) : QWidget(parent), m_pMainFrame(frame)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
    setFocusPolicy(Qt::StrongFocus);
}

void CbvxlinkView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
