#pragma once
// The panels the data sources and command targets show on the canvas: a title
// band, a status line, state images and, while a panel's feed is open, the list
// of its newest raw rows hanging below it. Panels do not scroll with the tab.
// Drawn in canvas coordinates, text in the font the painter holds (the 12-pixel
// bold font of the view's set).

#include <QRect>
#include <QString>

class QFontMetrics;
class QPainter;
class CCOMTarget;
class CCSVSource;
class CDataSourceBase;
class CDataTargetBase;
class CSerialPort;
class CUDPSource;
class CUDPTarget;

namespace vx {

// A panel's status line holds three texts: one to the left, one in the middle and
// one to the right. The middle one keeps off the others: centred on the line while
// that leaves it clear, else centred in the gap between them, cut with "..." when
// even the gap is too narrow. Rectangles in the line's coordinates.
struct InfoLineRects {
    QRect left, centre, right;
    QString centreText;   // as shown (cut or whole)
};
InfoLineRects LayOutInfoLine(const QFontMetrics& metrics, const QRect& line, const QString& left,
                             const QString& centre, const QString& right);

void DrawUdpSourcePanel(QPainter& painter, CUDPSource& source);
// Clears the port's event flags once drawn: each lamp shows the events since the last draw.
void DrawSerialPortPanel(QPainter& painter, CSerialPort& port);
void DrawCsvSourcePanel(QPainter& painter, CCSVSource& source);
void DrawUdpTargetPanel(QPainter& painter, CUDPTarget& target);
void DrawComTargetPanel(QPainter& painter, CCOMTarget& target);

// By the object's kind.
void DrawSourcePanel(QPainter& painter, CDataSourceBase& source);
void DrawTargetPanel(QPainter& painter, CDataTargetBase& target);

} // namespace vx
