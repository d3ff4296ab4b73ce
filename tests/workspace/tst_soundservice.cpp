// The sound service: play requests from another thread are queued to the thread
// that owns the sounds, one effect is kept per file, and a real WAV plays through
// Qt Multimedia where the machine has an audio output.

#include "ScriptedUi.h"
#include "workspace/SoundService.h"

#include <QApplication>
#include <QSoundEffect>
#include <QThread>
#include <QtTest>

class tst_SoundService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // the sound lives in the library's resources
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void requestFromWorkerIsQueuedToOwner()
    {
        SoundService service;
        const QString file = QStringLiteral(":/vistrel/sounds/restore.wav");
        QThread* worker = QThread::create([&] { service.Play(file); });
        worker->start();
        QVERIFY(worker->wait(20000));
        delete worker;
        QVERIFY(!service.EffectOf(file));   // nothing made off the owner's thread
        QTRY_VERIFY(service.EffectOf(file));
        QCOMPARE(service.EffectOf(file)->thread(), service.thread());
        service.Play(file);   // the same effect serves the next play
        QCOMPARE(service.findChildren<QSoundEffect*>().size(), 1);
    }

    void realWavePlays()
    {
        if (!SoundService::HasAudioOutput())
            QSKIP("this machine has no audio output, so no sound can be heard or checked");
        SoundService service;
        const QString file = QStringLiteral(":/vistrel/sounds/restore.wav");
        service.Play(file);
        QTRY_VERIFY(service.EffectOf(file) && service.EffectOf(file)->isLoaded());
        QTRY_VERIFY(service.EffectOf(file)->isPlaying() || service.EffectOf(file)->status() == QSoundEffect::Ready);
        QVERIFY(service.EffectOf(file)->status() != QSoundEffect::Error);
    }
};

QTEST_MAIN(tst_SoundService)
#include "tst_soundservice.moc"
