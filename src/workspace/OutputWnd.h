#pragma once
// The activity log pane "Output": three tabs of text lines.

#include <QDockWidget>
#include <QListWidget>

class QTabWidget;

class COutputList : public QListWidget
{
    Q_OBJECT
public:
    explicit COutputList(QWidget* parent = nullptr);

    // The selected lines, one per line of text, in the order shown.
    QString SelectedText() const;
    void CopySelection() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class COutputWnd : public QDockWidget
{
    Q_OBJECT
public:
    static constexpr int kDesignLineLimit = 2000;
    // Tabs 2 and 3 grow without a limit in the original; keep memory bounded all the same.
    static constexpr int kFeedLineLimit = 20000;

    explicit COutputWnd(QWidget* parent = nullptr);

    void AddLine(int tab, const QString& text);
    void Repaint();
    // Tab 0 empties all three lists and leaves the shown tab as it is.
    void ClearTab(int tab);
    // Brings the window forward and shows that tab.
    void ActivateTab(int tab);
    void SetLogFont();

    COutputList* List(int tab) const;   // 1..3, null otherwise
    QTabWidget* Tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
    COutputList* m_lists[3];
};
