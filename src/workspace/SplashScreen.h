#pragma once
// Start-up splash: a 720 x 405 picture with one status line at (20, 360).

#include <QSplashScreen>

class SplashScreen : public QSplashScreen
{
    Q_OBJECT
public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 405;
    static constexpr QPoint kStatusOrigin{20, 360};

    SplashScreen();
    // Redraws the picture, then the text in white: the previous line is gone.
    void ShowStatus(const QString& text);
    QString Status() const { return m_strStatus; }
    QStringList History() const { return m_history; }
    // The window the splash stays on top of; null while the main window is not shown.
    void SetMainWindow(QWidget* w) { m_pMainWnd = w; }
    QWidget* MainWindow() const { return m_pMainWnd; }

protected:
    void drawContents(QPainter* painter) override;

private:
    QString m_strStatus;
    QStringList m_history;
    QWidget* m_pMainWnd = nullptr;
};
