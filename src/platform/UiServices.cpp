/*
 * Holds the user-interface services in use behind one atomic pointer, which starts at a quiet
 * implementation and can be swapped at run time. The quiet one, and the base class defaults, trace
 * the request and answer as if the user had declined.
 */
#include "platform/UiServices.h"

#include "platform/Logging.h"

#include <QSettings>
#include <atomic>

namespace vx {
namespace {
QuietUiServices g_quiet;
std::atomic<IUiServices*> g_ui{&g_quiet};
} // namespace

int QuietUiServices::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    Trace(lcPlatform, QStringLiteral("message box (no user interface): %1").arg(text));
    // The mask strips the icon bits: MB_YESNO | MB_ICONWARNING is 0x34, which leaves 0x4 and
    // answers IDNO.
    switch (flags & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

void QuietUiServices::WriteOutput(int tab, const QString& text)
{
    Trace(lcPlatform, QStringLiteral("output %1: %2").arg(tab).arg(text));
}

void IUiServices::OpenUrl(const QString& url)
{
    Trace(lcPlatform, QStringLiteral("open (no user interface): %1").arg(url));
}

void IUiServices::PlaySound(const QString& file)
{
    Trace(lcPlatform, QStringLiteral("play (no user interface): %1").arg(file.isEmpty() ? QStringLiteral("beep") : file));
}

QString IUiServices::GetExistingDirectory(const QString& title, const QString&)
{
    Trace(lcPlatform, QStringLiteral("folder chooser (no user interface): %1").arg(title));
    return QString();
}

bool IUiServices::HasAudioOutput()
{
    return false;
}

QString HelpPageUrl(const QString& topic)
{
    const QSettings settings(QStringLiteral("Varnhold Systems"), QStringLiteral("Varnhold Vistrel"));
    QString base = settings.value(QStringLiteral("HelpBase"), QStringLiteral("https://www.varnhold.com/helpvl/")).toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + topic + QStringLiteral(".php");
}

IUiServices& Ui() { return *g_ui.load(); }

// Stores just the pointer, so the object must outlive its use through Ui().
void SetUi(IUiServices* services) { g_ui.store(services ? services : &g_quiet); }

QString ApplicationName() { return QStringLiteral("Varnhold Vistrel"); }

} // namespace vx
