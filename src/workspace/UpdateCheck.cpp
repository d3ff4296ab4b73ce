/*
 * Runs one quiet version query after start-up: Start arms a single-shot timer, Run sends the
 * query, and the queryFinished handler parses the reply, hands an offered update to ShowWhenFree
 * and emits checked.
 */
#include "workspace/UpdateCheck.h"

#include "platform/WebConnect.h"
#include "dialogs/workspace/UpdateReply.h"
#include "dialogs/workspace/dlgUpdateCheck.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

CUpdateStartupCheck::CUpdateStartupCheck(QWidget* window) : QObject(window), m_pWindow(window) {}

bool CUpdateStartupCheck::Start(int delayMs)
{
    if (!updatecheck::CheckAtStartup())
        return false;
    QTimer::singleShot(delayMs, this, &CUpdateStartupCheck::Run);
    return true;
}

void CUpdateStartupCheck::Run()
{
    // Deleting an earlier query also drops its connection, so a late reply to it cannot reach the
    // handler below.
    delete m_pQuery;
    m_pQuery = new CWebConnect(this);
    m_pQuery->m_bQuiet = true;
    const vx::WebSettings settings = vx::ReadWebSettings();
    PrepareVersionQuery(*m_pQuery, settings);
    connect(m_pQuery, &CWebConnect::queryFinished, this, [this, settings](int result) {
        bool available = false;
        if (result == CWebConnect::QUERY_ANSWERED)
            available = DecideUpdateOutcome(ParseUpdateReply(m_pQuery->GetReplyText()), settings.supportContact)
                            .updateAvailable;
        if (available)
            ShowWhenFree();
        Q_EMIT checked(available);
    });
    if (!m_pQuery->HttpQuery())
        Q_EMIT checked(false);
}

void CUpdateStartupCheck::ShowWhenFree()
{
    // The window is asked for on each retry: the QPointer turns null if it was destroyed while the
    // offer waited for a modal dialog to close.
    if (!m_pWindow)
        return;
    // a dialog the user is working in is not covered: the offer waits until it closes
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kRetryMs, this, &CUpdateStartupCheck::ShowWhenFree);
        return;
    }
    auto* dialog = new CdlgUpdateCheck(m_pWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
