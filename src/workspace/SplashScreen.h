#pragma once
// Start-up splash with one status line.

#include <QSplashScreen>

class SplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    SplashScreen();
    void ShowStatus(const QString& text);
    QStringList History() const { return m_history; }
    // The window the splash stays on top of; null while the main window is not shown.
    void SetMainWindow(QWidget* w) { m_pMainWnd = w; }
    QWidget* MainWindow() const { return m_pMainWnd; }

private:
    QStringList m_history;
    QWidget* m_pMainWnd = nullptr;
};
