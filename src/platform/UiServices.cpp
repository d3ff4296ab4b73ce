#include "platform/UiServices.h"

#include "platform/Logging.h"

#include <atomic>

namespace vx {
namespace {
QuietUiServices g_quiet;
std::atomic<IUiServices*> g_ui{&g_quiet};
} // namespace

int QuietUiServices::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    Trace(lcPlatform, QStringLiteral("message box (no user interface): %1").arg(text));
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

IUiServices& Ui() { return *g_ui.load(); }

void SetUi(IUiServices* services) { g_ui.store(services ? services : &g_quiet); }

QString ApplicationName() { return QStringLiteral("Varnhold Vistrel"); }

} // namespace vx
