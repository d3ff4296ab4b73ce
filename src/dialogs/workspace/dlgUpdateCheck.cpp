/*
 * Runs the update check as a chain of callbacks. The constructor fills the controls and starts a
 * one-shot timer, whose timeout sends the version query. The reply is parsed and turned into an
 * outcome for the controls, and its download and information paths are kept for the two buttons.
 * Installing hands the stored path to the downloader, whose progress and finish signals come back
 * here. The band at the top is an off-screen image: the handlers redraw it and paintEvent copies
 * it to the window.
 */
#include "dialogs/workspace/dlgUpdateCheck.h"

#include "dialogs/links/WizardFrame.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

#include "ui_dlgUpdateCheck.h"

#include <QDir>
#include <QPainter>

namespace {

constexpr int kBandTextX = 10;

} // namespace

CdlgUpdateCheck::CdlgUpdateCheck(QWidget* parent)
    : QDialog(parent), m_ui(new Ui::dlgUpdateCheck), m_pQuery(new CWebConnect(this)), m_pNotice(new CWebConnect(this)),
      m_pGrab(new CWebGrab(this)), m_settings(vx::ReadWebSettings())
{
    m_ui->setupUi(this);
    m_pNotice->m_bQuiet = true;   // its answer is not used
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgUpdateCheck::accept);
    connect(m_ui->c1157, &QPushButton::clicked, this, &CdlgUpdateCheck::UpdateCheckInstall);
    connect(m_ui->c1158, &QPushButton::clicked, this, &CdlgUpdateCheck::UpdateCheckMoreInfo);
    connect(m_ui->cCancelDownload, &QPushButton::clicked, m_pGrab, &CWebGrab::Cancel);
    // each click stores the negation of the stored value, so box and value stay in step
    connect(m_ui->c1159, &QCheckBox::clicked, this, [this] {
        updatecheck::SetCheckAtStartup(!updatecheck::CheckAtStartup());
        m_ui->c1159->setChecked(updatecheck::CheckAtStartup());
    });
    connect(m_pQuery, &CWebConnect::queryFinished, this, &CdlgUpdateCheck::OnQueryFinished);
    connect(m_pGrab, &CWebGrab::progress, this, &CdlgUpdateCheck::UpdateCheckDrawProgress);
    connect(m_pGrab, &CWebGrab::finished, this, &CdlgUpdateCheck::OnInstallFinished);
    // The query starts from the event loop 500 ms later, not inside the constructor, so a caller
    // can connect to checkFinished before even an immediate failure emits it. UpdateCheckInit
    // starts this timer and therefore comes last.
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(kStartDelayMs);
    connect(&m_startTimer, &QTimer::timeout, this, &CdlgUpdateCheck::UpdateCheckRun);
    UpdateCheckInit();
}

CdlgUpdateCheck::~CdlgUpdateCheck()
{
    // Only the form is freed by hand: the two queries and the downloader have the dialog as parent
    // and go with it.
    delete m_ui;
}

void CdlgUpdateCheck::UpdateCheckInit()
{
    m_ui->c1157->setEnabled(false);
    m_ui->c1158->setEnabled(false);
    m_ui->c1158->hide();
    m_ui->cCancelDownload->hide();
    m_ui->c1159->setChecked(updatecheck::CheckAtStartup());
    m_bandFont = ArialPixels(18, QFont::Bold);
    m_progressFont = ArialPixels(14, QFont::Normal);
    m_crBand = Qt::white;
    const vx::ProductVersion v = vx::ThisProductVersion();
    SetStatus(QStringLiteral("Checking for updates to the current version %1.%2.%3.%4 of Varnhold Vistrel...")
                  .arg(v.major)
                  .arg(v.minor)
                  .arg(v.build)
                  .arg(v.revision));
    m_strBand = QStringLiteral("Checking for Updates to V%1.%2.%3...").arg(v.major).arg(v.minor).arg(v.build);
    DrawBand();
    m_startTimer.start();
}

void CdlgUpdateCheck::SetStatus(const QString& text)
{
    m_ui->c1014->setPlainText(text);
}

void CdlgUpdateCheck::UpdateCheckRun()
{
    // This handler is public and may be called before the timeout; stopping the timer keeps the
    // pending start from sending a second query.
    m_startTimer.stop();
    m_ui->c1043->clear();
    PrepareVersionQuery(*m_pQuery, m_settings);
    // A query that cannot start goes through the same handler as a failed one, so the texts change
    // and checkFinished is still emitted.
    if (!m_pQuery->HttpQuery())
        OnQueryFinished(CWebConnect::QUERY_FAILED);
}

void CdlgUpdateCheck::OnQueryFinished(int result)
{
    if (result != CWebConnect::QUERY_ANSWERED) {
        m_ui->c1043->setPlainText(QStringLiteral("There was an error trying to establish a network connection to the "
                                                 "update service. Please check your internet connection status."));
        // the status line and the band end the check too: they no longer say it runs
        SetStatus(QStringLiteral("Checking for updates failed: the update service could not be reached."));
        m_strBand = QStringLiteral("Update Check Failed");
        DrawBand();
        Q_EMIT checkFinished();
        return;
    }
    const UpdateReply reply = ParseUpdateReply(m_pQuery->GetReplyText());
    SetStatus(QStringLiteral("Checking for updates successful. Results below..."));
    // Stored before ApplyOutcome enables the buttons, because their handlers read these paths.
    m_strDownloadPath = reply.downloadPath;
    m_strInfoPath = reply.infoPath;
    m_dExpectedSize = reply.size;
    ApplyOutcome(DecideUpdateOutcome(reply, m_settings.supportContact));
    Q_EMIT checkFinished();
}

void CdlgUpdateCheck::ApplyOutcome(const UpdateOutcome& o)
{
    m_ui->c1158->setEnabled(o.moreInfo);
    m_ui->c1158->setVisible(o.moreInfo);
    m_strBand = o.bandText;
    // An outcome without a colour leaves the band as it was, which is white after UpdateCheckInit.
    if (o.bandColour)
        m_crBand = *o.bandColour;
    m_ui->c1157->setEnabled(o.installEnabled);
    if (o.installEnabled)
        m_ui->c1157->setFocus();
    m_ui->c1043->setPlainText(o.resultText);
    DrawBand();
}

void CdlgUpdateCheck::UpdateCheckInstall()
{
    // Disabled first, so that a second click cannot start another download; only ApplyOutcome
    // enables it again.
    m_ui->c1157->setEnabled(false);
    SetStatus(QStringLiteral("Downloading update now... Once complete, please restart the application."));
    // the install notice; its answer is not used
    PrepareVersionQuery(*m_pNotice, m_settings);
    // Set after the shared preparation, so that nothing it writes can replace them.
    m_pNotice->src = m_settings.installSrc;
    m_pNotice->ops = kInstallNotice;
    // The result is ignored: a notice that fails does not hold up the download.
    m_pNotice->HttpQuery();
    const QUrl address = vx::AddressUnder(m_settings.downloadBase, m_strDownloadPath);
    if (address.isEmpty()) {
        // OnInstallFinished takes its failure text from the downloader, so a refusal made here has
        // to leave its reason there.
        m_pGrab->m_strLastError = QStringLiteral("The download address \"%1\" is not under %2.")
                                      .arg(m_strDownloadPath, m_settings.downloadBase);
        OnInstallFinished(CWebGrab::DOWNLOAD_FAILED);
        return;
    }
    if (!m_pGrab->Download(address)) {
        OnInstallFinished(CWebGrab::DOWNLOAD_FAILED);   // the address is refused; the downloader says why
        return;
    }
    // Shown only once a download has started; OnInstallFinished hides it for every outcome.
    m_ui->cCancelDownload->show();
}

// Reached from the downloader's signal and directly from UpdateCheckInstall when the address is
// refused. Any outcome other than installed or saved counts as a failure, and installFinished is
// emitted in each case.
void CdlgUpdateCheck::OnInstallFinished(int outcome)
{
    m_ui->cCancelDownload->hide();
    switch (outcome) {
    case CWebGrab::DOWNLOAD_INSTALLED:
        m_strBand = QStringLiteral("Update Complete! Please exit and restart Vistrel");
        m_crBand = updatecheck::kInfoBand;
        SetStatus(QStringLiteral("FINISHED! The download of the update is complete. Please exit Varnhold Vistrel, and "
                                 "restart the application for the changes to take effect."));
        break;
    case CWebGrab::DOWNLOAD_SAVED:
        m_strBand = QStringLiteral("Update Downloaded, Not Installed");
        m_crBand = updatecheck::kInfoBand;
        SetStatus(QStringLiteral("The update was downloaded and its signature checked, but the program folder cannot "
                                 "be written. It was saved as %1; install it from there, then restart Varnhold Vistrel.")
                      .arg(QDir::toNativeSeparators(m_pGrab->m_strSavedPath)));
        break;
    default:
        // the band is one short line; the status line carries the reason
        m_strBand = QStringLiteral("Update Not Installed");
        m_crBand = updatecheck::kFailedBand;
        SetStatus(QStringLiteral("%1 Varnhold Vistrel is unchanged.").arg(m_pGrab->m_strLastError));
        break;
    }
    DrawBand();
    Q_EMIT installFinished(outcome);
}

void CdlgUpdateCheck::UpdateCheckMoreInfo()
{
    // only pages under the configured information address are opened
    const QUrl address = vx::AddressUnder(m_settings.infoBase, m_strInfoPath);
    if (address.isEmpty() || !vx::IsAllowedWebAddress(address)) {
        vx::Trace(lcWorkspace, QStringLiteral("Refused information page: %1").arg(m_strInfoPath));
        return;
    }
    vx::Ui().OpenUrl(address.toString());
}

void CdlgUpdateCheck::DrawBand()
{
    // At least one pixel wide, because a QImage of width 0 is null and cannot be painted on.
    m_band = QImage(qMax(1, width()), kBandHeight, QImage::Format_RGB32);
    m_band.fill(m_crBand);
    QPainter painter(&m_band);
    painter.setFont(m_bandFont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kBandTextX, 0, m_band.width() - kBandTextX, kBandHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strBand);
    update(0, 0, width(), kBandHeight);
}

// Paints the progress in place of the band text but leaves m_strBand and m_crBand alone, so the
// next DrawBand replaces it completely.
void CdlgUpdateCheck::UpdateCheckDrawProgress(const QString& text, qint64 bytes)
{
    m_band = QImage(qMax(1, width()), kBandHeight, QImage::Format_RGB32);
    m_band.fill(Qt::white);
    QPainter painter(&m_band);
    if (m_dExpectedSize > 0) {
        // The bar is the received share of the expected size: 3000 of 12000 bytes on a 400 pixel
        // band give 0.25 * 400 = 100 pixels. More bytes than expected stop at the full width, and
        // without a positive size only the text is drawn.
        const int bar = int(qMin(1.0, double(bytes) / m_dExpectedSize) * m_band.width());
        painter.fillRect(QRect(0, 0, bar, kBandHeight), updatecheck::kProgressBar);
    }
    painter.setFont(m_progressFont);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kBandTextX, 0, m_band.width() - kBandTextX, kBandHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    update(0, 0, width(), kBandHeight);
}

void CdlgUpdateCheck::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // After a resize the band is made anew at the new width. During a download this is left to the
    // next progress call, since DrawBand would paint the band text over the bar. The update()
    // inside DrawBand causes one more paint, where the widths agree and the redrawing ends.
    if (m_band.width() != width() && !m_pGrab->IsBusy())
        DrawBand();
    QPainter painter(this);
    painter.drawImage(0, 0, m_band);
}

// QDialog sends accept, reject and the window's close button through here, so each of them cancels
// the download.
void CdlgUpdateCheck::done(int result)
{
    // closing during a download stops it; nothing is installed then
    m_pGrab->Cancel();
    QDialog::done(result);
}
