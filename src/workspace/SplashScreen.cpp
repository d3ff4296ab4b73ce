/*
 * Paints the splash picture once in code and hands it to the base class as its pixmap, so no image
 * file is loaded. Each status text is added to the history, kept as the current line and painted
 * at once. A QPixmap needs the running QApplication, so that has to exist before the splash is
 * made.
 */
#include "workspace/SplashScreen.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {
QPixmap MakeSplashPixmap()
{
    QPixmap pm(SplashScreen::kWidth, SplashScreen::kHeight);
    QPainter p(&pm);
    QLinearGradient sky(0, 0, 0, SplashScreen::kHeight);
    sky.setColorAt(0.0, QColor(0x1f, 0x3b, 0x57));
    sky.setColorAt(1.0, QColor(0x0c, 0x1a, 0x2a));
    p.fillRect(pm.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // a dial, the product's sign
    p.setPen(QPen(QColor(0x8f, 0xb5, 0xe8), 6));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this runs
    // from 30 to 270 degrees around (140, 170), where the needle starts.
    p.drawArc(QRect(60, 90, 160, 160), 30 * 16, 240 * 16);
    p.setPen(QPen(QColor(0xe0, 0x5a, 0x3c), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPoint(140, 170), QPoint(190, 125));
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xf0, 0xf4, 0xfa));
    p.drawText(QRect(250, 120, 440, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Varnhold Vistrel"));
    QFont sub(QStringLiteral("Arial"));
    sub.setPixelSize(18);
    p.setFont(sub);
    p.setPen(QColor(0xb4, 0xc6, 0xdc));
    p.drawText(QRect(252, 180, 440, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Live instrument panels"));
    return pm;
}
} // namespace

SplashScreen::SplashScreen() : QSplashScreen(MakeSplashPixmap()) {}

void SplashScreen::ShowStatus(const QString& text)
{
    m_history.append(text);
    m_strStatus = text;
    repaint();
}

void SplashScreen::drawContents(QPainter* painter)
{
    // the picture is drawn whole first, so only the newest line shows
    painter->drawPixmap(0, 0, pixmap());
    painter->setPen(QColor(255, 255, 255));
    painter->drawText(kStatusOrigin, m_strStatus);
}
