#pragma once
// Small pieces the source and target panes build their controls from.

#include <QColor>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class QWidget;

namespace panes {

// A COLORREF (0x00BBGGRR) as a colour.
QColor FromColorRef(int colour);
// A read-only cell of a report list.
QTableWidgetItem* CellItem(const QString& text);
// Controls named by their dialog ids, so tests find them.
QPushButton* Button(const char* name, const QString& text, QWidget* parent);
QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent);

} // namespace panes
