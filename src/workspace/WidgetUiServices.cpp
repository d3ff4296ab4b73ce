/*
 * Shows message boxes, file choosers, log lines, sounds and web pages for code that knows only the
 * vx::IUiServices interface. The constructor registers the object with vx::SetUi and the
 * destructor takes it back, so calls made through vx::Ui() arrive here in between. Dialogs use the
 * main frame as parent, while log lines and redraws are passed on to it. Message boxes and redraws
 * asked for on a worker thread are queued for the user-interface thread, and the caller goes on at
 * once.
 */
#include "workspace/WidgetUiServices.h"

#include "platform/Logging.h"
#include "workspace/MainFrame.h"
#include "workspace/SoundService.h"
#include "workspace/bvxlinkView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

WidgetUiServices::WidgetUiServices(CMainFrame* frame) : m_frame(frame)
{
    // An existing SoundService is reused. A new one gets the application object as parent, so it
    // outlives this object and is not deleted here.
    m_sounds = SoundService::Instance() ? SoundService::Instance() : new SoundService(qApp);
    vx::SetUi(this);
}

WidgetUiServices::~WidgetUiServices()
{
    // Another service may have been registered since. Only this object's own registration is
    // cleared, so the newer one stays in place.
    if (&vx::Ui() == this)
        vx::SetUi(nullptr);
}

// Flags carry the button set and the icon in separate bit fields, each read through its own mask.
// An empty caption becomes the application name.
int WidgetUiServices::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    const QString title = caption.isEmpty() ? vx::ApplicationName() : caption;
    // Qt widgets may be used only on the application's thread, so the box itself must be built
    // there.
    if (QThread::currentThread() != qApp->thread()) {
        // worker threads never wait for the user: show it later, answer with the default
        QMetaObject::invokeMethod(qApp, [this, text, title] { MessageBox(text, title, vx::MB_OK); }, Qt::QueuedConnection);
        // The caller has its answer before the box appears, which is why the queued box offers
        // only OK. An OK box answers IDOK and other button sets answer IDCANCEL, so a worker must
        // treat IDCANCEL as not confirmed.
        return (flags & vx::MB_TYPEMASK) == vx::MB_OK ? vx::IDOK : vx::IDCANCEL;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & vx::MB_ICONMASK) {
    case vx::MB_ICONERROR: icon = QMessageBox::Critical; break;
    case vx::MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case vx::MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case vx::MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox::StandardButtons buttons;
    // The button that Escape or closing the box stands for: Cancel where there is one, No for a
    // yes/no box. Abort/Retry/Ignore names none and leaves the choice to Qt.
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    switch (flags & vx::MB_TYPEMASK) {
    case vx::MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case vx::MB_ABORTRETRYIGNORE: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    case vx::MB_YESNOCANCEL: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case vx::MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    case vx::MB_RETRYCANCEL: buttons = QMessageBox::Retry | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    default: buttons = QMessageBox::Ok; escape = QMessageBox::Ok; break;
    }
    QMessageBox box(icon, title, text, buttons, m_frame);
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    switch (box.exec()) {
    case QMessageBox::Ok: return vx::IDOK;
    case QMessageBox::Cancel: return vx::IDCANCEL;
    case QMessageBox::Abort: return vx::IDABORT;
    case QMessageBox::Retry: return vx::IDRETRY;
    case QMessageBox::Ignore: return vx::IDIGNORE;
    case QMessageBox::Yes: return vx::IDYES;
    case QMessageBox::No: return vx::IDNO;
    default: return vx::IDCANCEL;
    }
}

void WidgetUiServices::WriteOutput(int tab, const QString& text)
{
    if (CMainFrame* frame = m_frame.data())
        frame->WriteOutput(tab, text);
}

// Returns an empty string when the user cancels, as the other two choosers do.
QString WidgetUiServices::GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_frame, title, initialPath, filter);
}

QString WidgetUiServices::GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter)
{
    // callers ask about replacing a file themselves, once the name is complete
    return QFileDialog::getSaveFileName(m_frame, title, initialPath, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WidgetUiServices::GetExistingDirectory(const QString& title, const QString& initialPath)
{
    return QFileDialog::getExistingDirectory(m_frame, title, initialPath);
}

void WidgetUiServices::RequestRedraw()
{
    // The frame is the context of the queued call: it runs in the frame's thread, and Qt drops it
    // if the frame is destroyed first. View() is therefore looked up when the call runs, not now.
    CMainFrame* frame = m_frame.data();
    if (!frame)
        return;
    // drawn anew, not only presented again: what asked has changed what the canvas shows
    // (a picture that arrived, a lamp), also in design mode
    QMetaObject::invokeMethod(frame, [frame] {
        if (frame->View())
            frame->View()->RedrawAll();
    }, Qt::QueuedConnection);
}

void WidgetUiServices::OpenUrl(const QString& url)
{
    // without a browser (or a viewer for the file) nothing would happen at all: say so
    if (!QDesktopServices::openUrl(QUrl(url)))
        MessageBox(QStringLiteral("\"%1\" could not be opened: no web browser or viewer for it is set up on this "
                                  "computer.")
                       .arg(url),
                   QString(), vx::MB_OK | vx::MB_ICONWARNING);
}

void WidgetUiServices::PlaySound(const QString& file)
{
    m_sounds->Play(file);
}

bool WidgetUiServices::HasAudioOutput()
{
    return SoundService::HasAudioOutput();
}
