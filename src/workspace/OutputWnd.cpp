/*
 * Shows the program's log in a dock with three tabs, each a list whose selected lines can be
 * copied as text. Callers name a tab by 1 to 3, and List turns that into an index or null, so a
 * wrong number is ignored. AddLine cleans the text, trims the list and inserts at the end that
 * suits the tab.
 */
#include "workspace/OutputWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabWidget>

COutputList::COutputList(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);   // keeps thousands of lines cheap
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The right button only takes the focus. Passing it on would let the base class change the
// selection the user may be about to copy.
void COutputList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        return;   // the log has no context menu
    }
    QListWidget::mousePressEvent(event);
}

void COutputList::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Walks the rows from top to bottom, so the text follows the display and not the order of
// clicking: row 4 picked before row 1 still gives row 1 first.
QString COutputList::SelectedText() const
{
    QStringList lines;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            lines << item(row)->text();
    return lines.join(QLatin1Char('\n'));
}

void COutputList::CopySelection() const
{
    const QString text = SelectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

COutputWnd::COutputWnd(QWidget* parent) : QDockWidget(tr("Output"), parent)
{
    // QMainWindow's saveState and restoreState know a dock by its object name, so changing it cuts
    // the tie to a stored layout.
    setObjectName(QStringLiteral("OutputPane"));
    m_tabs = new QTabWidget(this);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setDocumentMode(true);
    static const char* const labels[3] = {"System Design Actions", "Consolidated Command Data Feed",
                                          "Vistrel to Brenvix Communication"};
    static const char* const placeholders[3] = {
        "System design actions will be displayed here.",
        "Consolidated view of commands to all targets will be displayed here.",
        "Inter-application communication between VArnhold Vistrel and Varnhold Brenvix will be displayed here."};
    // The lists must exist before SetLogFont and AddLine run, as both use m_lists.
    for (int i = 0; i < 3; ++i) {
        m_lists[i] = new COutputList(m_tabs);
        m_tabs->addTab(m_lists[i], QString::fromLatin1(labels[i]));
    }
    setWidget(m_tabs);
    SetLogFont();
    for (int i = 0; i < 3; ++i)
        AddLine(i + 1, QString::fromLatin1(placeholders[i]));
}

COutputList* COutputWnd::List(int tab) const
{
    return tab >= 1 && tab <= 3 ? m_lists[tab - 1] : nullptr;
}

void COutputWnd::AddLine(int tab, const QString& line)
{
    COutputList* list = List(tab);
    if (!list)
        return;
    // a command's text can carry its zero end character: it would show as a box
    QString text = line;
    text.remove(QChar(0));
    // The trim runs before the insert and only above the limit, so a list settles at one line
    // more: with a limit of 100, 101 lines drop to 100 and return to 101. takeItem gives up
    // ownership, hence the delete.
    switch (tab) {
    case 1:
        // newest first; more than the limit held: the bottom line goes first
        if (list->count() > kDesignLineLimit)
            delete list->takeItem(list->count() - 1);
        list->insertItem(0, text);
        break;
    case 2:
        if (list->count() > kFeedLineLimit)
            delete list->takeItem(list->count() - 1);
        list->insertItem(0, text);
        break;
    case 3:
        // This tab reads downwards, so the oldest line is row 0 and new ones go to the bottom.
        if (list->count() > kFeedLineLimit)
            delete list->takeItem(0);
        list->addItem(text);
        break;
    }
}

void COutputWnd::Repaint()
{
    for (COutputList* list : m_lists)
        list->viewport()->update();
}

void COutputWnd::ClearTab(int tab)
{
    // 0 stands for all tabs here, while List rejects it.
    if (tab == 0) {
        for (COutputList* list : m_lists)
            list->clear();
    } else if (COutputList* list = List(tab)) {
        list->clear();
    }
}

void COutputWnd::ActivateTab(int tab)
{
    if (!List(tab))
        return;
    QWidget* top = window();
    // The window is raised only when it is not already the active one.
    if (top && QApplication::activeWindow() != top) {
        top->raise();
        top->activateWindow();
    }
    m_tabs->setCurrentIndex(tab - 1);
}

void COutputWnd::SetLogFont()
{
    QFont font(QStringLiteral("Arial"));
    // A pixel size does not scale with the screen's dots per inch as a point size would; the style
    // hint steers the substitute if Arial is absent.
    font.setPixelSize(14);
    font.setStyleHint(QFont::SansSerif);
    for (COutputList* list : m_lists) {
        list->setFont(font);
        list->viewport()->update();
    }
}
