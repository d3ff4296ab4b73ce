#include "workspace/SplashScreen.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {
QPixmap MakeSplashPixmap()
{
    QPixmap pm(420, 220);
    pm.fill(QColor(0x1f, 0x3b, 0x57));
    QPainter p(&pm);
    p.setPen(QColor(0xd2, 0xd2, 0xd2));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(28);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 50, 420, 60), Qt::AlignCenter, QStringLiteral("Varnhold Vistrel"));
    return pm;
}
} // namespace

SplashScreen::SplashScreen() : QSplashScreen(MakeSplashPixmap()) {}

void SplashScreen::ShowStatus(const QString& text)
{
    m_history.append(text);
    showMessage(text, Qt::AlignBottom | Qt::AlignLeft, QColor(0xf0, 0xf0, 0xf0));
    repaint();
}
