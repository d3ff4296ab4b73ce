#pragma once
// The program's sounds: WAV files played through Qt Multimedia, one effect per file,
// kept for the next play. It lives on the user-interface thread; Play may be called
// from any thread and is queued there. Names shorter than 4 characters (empty
// included) sound the system beep.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QSoundEffect;

class SoundService : public QObject
{
    Q_OBJECT

public:
    explicit SoundService(QObject* parent = nullptr);
    ~SoundService() override;

    // The service the user-interface services use; null before one is made.
    static SoundService* Instance();

    void Play(const QString& file);
    // Whether the machine has an audio output at all.
    static bool HasAudioOutput();
    // The effect of a file after a play request (tests watch it), or null.
    QSoundEffect* EffectOf(const QString& file) const;

private:
    void PlayNow(const QString& file);
    QHash<QString, QSoundEffect*> m_effects;
    QSet<QString> m_reported;   // files whose failure the log already shows
};
