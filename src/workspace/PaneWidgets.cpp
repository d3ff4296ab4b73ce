/*
 * Makes the small controls of a pane and stacks them in a two-cell grid at its left. The row
 * counter is the shared state: Wide and Pair place at it and advance it, while Heading and
 * Labelled go through those two. Finish has to come last, since it reads the counter and the
 * filled grid's size hint.
 */
#include "workspace/PaneWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidgetItem>

namespace panes {

QColor FromColorRef(int colour)
{
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QTableWidgetItem* CellItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // the lists' rows have fixed light backgrounds: their text is dark in every look
    // (the Black look's palette wrote white on near-white)
    item->setForeground(QColor(0, 0, 0));
    return item;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

ControlColumn::ControlColumn(QWidget* pane)
    : m_pPane(pane), m_pColumn(new QWidget(pane)), m_pGrid(new QGridLayout(m_pColumn))
{
    m_pColumn->setObjectName(QStringLiteral("controls"));
    m_pGrid->setContentsMargins(4, 4, 4, 4);
}

void ControlColumn::Heading(const QString& text)
{
    Wide(new QLabel(text, m_pColumn));
}

void ControlColumn::Wide(QWidget* widget)
{
    m_pGrid->addWidget(widget, m_nRow++, 0, 1, 2);
}

void ControlColumn::Pair(QWidget* left, QWidget* right)
{
    m_pGrid->addWidget(left, m_nRow, 0);
    if (right)
        m_pGrid->addWidget(right, m_nRow, 1);
    // The row is used up even when its right cell stays empty.
    ++m_nRow;
}

void ControlColumn::Labelled(const QString& label, QWidget* widget)
{
    Pair(new QLabel(label, m_pColumn), widget);
}

void ControlColumn::Finish(int height)
{
    // m_nRow is one past the last filled row here, so the stretch falls on an empty row.
    m_pGrid->setRowStretch(m_nRow, 1);
    m_pColumn->setGeometry(0, 0, 260, height);
    m_pPane->setMinimumSize(m_pColumn->sizeHint().width() + 200, m_pColumn->sizeHint().height());
}

} // namespace panes
