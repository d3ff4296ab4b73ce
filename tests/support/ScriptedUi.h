#pragma once
// Scripted user-interface fake: answers message boxes and file choosers from a
// queue and records everything the code under test showed or logged.

#include "platform/UiServices.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>

struct ShownMessage
{
    QString text;
    QString caption;
    unsigned flags = 0;
};

class ScriptedUi : public vx::IUiServices
{
public:
    ScriptedUi();
    ~ScriptedUi() override;   // uninstalls itself

    // Queue answers; an empty queue answers with the box's safe default (Cancel, No or OK).
    void PushAnswer(int answer);
    void PushFileName(const QString& path);
    // Folder choosers answer from a queue of their own; an empty queue cancels.
    void PushFolder(const QString& path);
    // Whether the machine seems to have an audio output (it has, unless a test says not).
    void SetAudioOutput(bool present) { m_audio = present; }

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void WriteOutput(int tab, const QString& text) override;
    QString GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter) override;
    QString GetExistingDirectory(const QString& title, const QString& initialPath) override;
    // The initial folders the folder choosers were opened at, in order.
    QStringList FolderChooserStarts() const;
    void RequestRedraw() override { ++m_redraws; }
    void OpenUrl(const QString& url) override;
    QStringList OpenedUrls() const;
    // Sound requests, in order; an empty name is the system beep.
    void PlaySound(const QString& file) override;
    QStringList PlayedSounds() const;
    bool HasAudioOutput() override { return m_audio.load(); }

    QList<ShownMessage> Messages() const;
    QStringList Lines(int tab) const;    // in the order written
    QStringList AllLines() const;        // every tab, as "tab: text"
    bool HasLine(int tab, const QString& text) const;
    int Redraws() const { return m_redraws.load(); }
    void Clear();

private:
    mutable QMutex m_lock;
    QList<int> m_answers;
    QStringList m_fileNames;
    QStringList m_folders;
    QStringList m_folderStarts;
    QList<ShownMessage> m_messages;
    QStringList m_urls;
    QStringList m_sounds;
    QList<QPair<int, QString>> m_lines;
    std::atomic<int> m_redraws{0};
    std::atomic<bool> m_audio{true};
};
