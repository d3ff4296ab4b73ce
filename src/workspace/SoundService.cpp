/*
 * Plays sound files by name, making one QSoundEffect per file on its first request and finding it
 * again in a hash keyed by that name. A request from another thread is queued to the thread the
 * object lives on, so effects are created and started only there. Loading is asynchronous: a
 * request that comes too early leaves a mark on the effect, and the loaded signal starts the
 * sound.
 */
#include "workspace/SoundService.h"

#include "platform/Logging.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

namespace {
SoundService* g_instance = nullptr;
}

SoundService::SoundService(QObject* parent) : QObject(parent)
{
    // The first service made stays the shared one; a second neither replaces it nor, in its
    // destructor, clears it.
    if (!g_instance)
        g_instance = this;
}

SoundService::~SoundService()
{
    if (g_instance == this)
        g_instance = nullptr;
}

SoundService* SoundService::Instance()
{
    return g_instance;
}

bool SoundService::HasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

QSoundEffect* SoundService::EffectOf(const QString& file) const
{
    return m_effects.value(file, nullptr);
}

void SoundService::Play(const QString& file)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, file] { PlayNow(file); }, Qt::QueuedConnection);
        return;
    }
    PlayNow(file);
}

void SoundService::PlayNow(const QString& file)
{
    // ".wav" with 4 characters passes, "a.b" with 3 beeps.
    if (file.size() < 4) {
        QApplication::beep();
        return;
    }
    QSoundEffect* effect = m_effects.value(file, nullptr);
    if (!effect) {
        effect = new QSoundEffect(this);
        connect(effect, &QSoundEffect::statusChanged, this, [this, effect, file] {
            if (effect->status() == QSoundEffect::Error && !m_reported.contains(file)) {
                // The set keeps a file that fails again from filling the log.
                m_reported.insert(file);
                vx::WriteOutput(vx::OUTPUT_DESIGN, QStringLiteral("The sound file %1 cannot be played.").arg(file));
            }
        });
        // the first play waits for the file to be loaded
        connect(effect, &QSoundEffect::loadedChanged, this, [effect] {
            if (effect->isLoaded() && effect->property("vxPending").toBool()) {
                // Cleared before playing, so one early request gives one play.
                effect->setProperty("vxPending", false);
                effect->play();
            }
        });
        // names starting with ":/" are the program's own resources
        effect->setSource(file.startsWith(QStringLiteral(":/")) ? QUrl(QStringLiteral("qrc") + file)
                                                                : QUrl::fromLocalFile(file));
        m_effects.insert(file, effect);
    }
    if (effect->isLoaded()) {
        // a play restarts the sound from its beginning
        effect->stop();
        effect->play();
    } else {
        // Several requests during loading merge into a single play.
        effect->setProperty("vxPending", true);
    }
}
