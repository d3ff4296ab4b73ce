#pragma once
// Small pieces the source and target panes build their controls from.

#include <QColor>
#include <QString>

class QGridLayout;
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

// The controls' column at a pane's left, filled row by row; the pane's list takes
// the rest of the pane.
class ControlColumn
{
public:
    explicit ControlColumn(QWidget* pane);
    // A label over both cells.
    void Heading(const QString& text);
    // One widget over both cells.
    void Wide(QWidget* widget);
    // Two widgets side by side; the right cell may stay empty.
    void Pair(QWidget* left, QWidget* right = nullptr);
    void Labelled(const QString& label, QWidget* widget);
    // Ends the column: free space below the rows, placed at the pane's top left with
    // the height given, and the pane's minimum size leaving 200 px for the list.
    void Finish(int height);

private:
    QWidget* m_pPane;
    QWidget* m_pColumn;
    QGridLayout* m_pGrid;
    int m_nRow = 0;
};

} // namespace panes
