#pragma once
// Drawing a processing component: its box, the input rows reaching out on the left
// and the output rows on the right, each with its name and last value.

#include <QFont>

class CBVComponent;
class QPainter;

// Shifted by (dx, dy), the canvas's scroll offset.
void DrawProcessingComponent(QPainter& painter, const CBVComponent& component, int dx, int dy, const QFont& font);
