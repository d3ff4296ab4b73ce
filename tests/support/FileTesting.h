#pragma once
// Reading back what a test made a program write.

#include <QByteArray>
#include <QFile>
#include <QString>

// The whole file, or "<missing>" when it cannot be opened.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
