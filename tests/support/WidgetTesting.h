#pragma once
// Finding dialog controls by object name, and answering modal dialogs: a modal
// exec() blocks the test, so the answer is scripted to run once the dialog shows.

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

template <typename T> T* FindControl(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Clicks the button as a user would (a mouse click at a stretched check box's centre
// may miss its label).
inline void ClickControl(QWidget& parent, const char* name)
{
    FindControl<QAbstractButton>(parent, name)->click();
}

// Runs the script on the next modal dialog of type T once it is the active modal widget.
template <typename T> void WhenModalShows(std::function<void(T&)> script)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        script(*dialog);
    });
    timer->start();
}
