#pragma once
// The quiet update check after start-up ("General"/"CheckUpdates").

#include <QObject>
#include <QPointer>

class CWebConnect;
class QWidget;

// The check after start: when "CheckUpdates" is set, one query without any message;
// only a reply offering an update opens the update dialog. No network, no answer or
// no update: nothing is shown.
class CUpdateStartupCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 5000;
    static constexpr int kRetryMs = 1000;
    explicit CUpdateStartupCheck(QWidget* window);
    // Starts the query after the delay (0 starts it at once); false when the setting is off.
    bool Start(int delayMs = kDelayMs);

Q_SIGNALS:
    // The query ended; updateAvailable tells whether the dialog was opened.
    void checked(bool updateAvailable);

private:
    void Run();
    void ShowWhenFree();
    QPointer<QWidget> m_pWindow;
    CWebConnect* m_pQuery = nullptr;
};
