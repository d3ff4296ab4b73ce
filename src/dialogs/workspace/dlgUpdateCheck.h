#pragma once
// "Varnhold Vistrel Update Check": asks the web service whether a newer version
// exists, shows the answer in the band at the top and the result text, opens the
// information page, and installs the update with a progress band that can be
// cancelled. Nothing blocks: the query and the download run while the dialog stays live.

#include "platform/WebConnect.h"
#include "dialogs/workspace/UpdateReply.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QTimer>

class CWebConnect;
class CWebGrab;

namespace Ui {
class dlgUpdateCheck;
}

class CdlgUpdateCheck : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kInstallNotice = 11;
    static constexpr int kBandHeight = 24;
    static constexpr int kStartDelayMs = 500;

    explicit CdlgUpdateCheck(QWidget* parent = nullptr);
    ~CdlgUpdateCheck() override;

    // The downloader, for tests that point it at a program folder of their own.
    CWebGrab& Grab() { return *m_pGrab; }
    const QString& BandText() const { return m_strBand; }
    QColor BandColour() const { return m_crBand; }
    // The band's picture as last drawn.
    const QImage& Band() const { return m_band; }

    // Handlers, as the controls call them.
    void UpdateCheckRun();
    void UpdateCheckInstall();
    void UpdateCheckMoreInfo();
    void UpdateCheckDrawProgress(const QString& text, qint64 bytes);

Q_SIGNALS:
    // The version query was answered or failed (tests wait for it).
    void checkFinished();
    // The download ended with a CWebGrab outcome.
    void installFinished(int outcome);

protected:
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void UpdateCheckInit();
    void OnQueryFinished(int result);
    void OnInstallFinished(int outcome);
    void ApplyOutcome(const UpdateOutcome& outcome);
    void DrawBand();
    void SetStatus(const QString& text);

    Ui::dlgUpdateCheck* m_ui;
    CWebConnect* m_pQuery = nullptr;
    CWebConnect* m_pNotice = nullptr;
    CWebGrab* m_pGrab = nullptr;
    QTimer m_startTimer;
    vx::WebSettings m_settings;
    QString m_strDownloadPath;
    QString m_strInfoPath;
    double m_dExpectedSize = 0.0;
    QString m_strBand;
    QColor m_crBand = Qt::white;
    QImage m_band;
    QFont m_bandFont;
    QFont m_progressFont;
};
