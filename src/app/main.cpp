/*
 * Refuses to start without a display, then runs the Qt event loop between InitInstance and
 * ExitInstance; a failed start exits with 1, otherwise the loop's result is the exit code.
 */
#include "app/bvxlinkApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "Varnhold Vistrel needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set.\n"
                     "Run it from a desktop session (or set QT_QPA_PLATFORM, e.g. 'offscreen').\n");
        return 1;
    }
    QApplication qapp(argc, argv);
    // Made after qapp, so it is destroyed before it.
    CbvxlinkApp app;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args))
        return 1;
    const int rc = QApplication::exec();
    app.ExitInstance();
    return rc;
}
