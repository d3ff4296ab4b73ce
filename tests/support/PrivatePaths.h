#pragma once
// Settings, data and cache folders of this test program alone. Qt's test mode is
// not enough: it puts every test program in one ~/.qttest, so programs running
// side by side clear and rewrite each other's settings.

#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

inline void UsePrivatePaths()
{
    static QTemporaryDir home;
    const QString base = home.path();
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toLocal8Bit());
    // QSettings keeps the folder it saw first
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, base + QStringLiteral("/config"));
}
