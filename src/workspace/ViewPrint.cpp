// Printing the canvas: the page the printer offers, in device pixels and
// millimetres, handed to the renderer's print drawing.

#include "workspace/bvxlinkView.h"

#include <QPainter>
#include <QPrinter>

bool CbvxlinkView::PrintCanvas(QPrinter& printer)
{
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QRectF pageMm = printer.pageRect(QPrinter::Millimeter);
    PrintPage info;
    info.physicalWidth = paper.width();
    info.physicalHeight = paper.height();
    info.physicalOffsetX = page.left() - paper.left();
    info.physicalOffsetY = page.top() - paper.top();
    info.resolutionX = page.width();
    info.resolutionY = page.height();
    info.sizeMmX = qRound(pageMm.width());
    info.sizeMmY = qRound(pageMm.height());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    m_display.DrawForPrint(painter, info);
    return painter.end();
}
