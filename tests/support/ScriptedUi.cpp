/*
 * Installs itself as the program's user interface for its lifetime, so dialogs return at once with
 * answers the test queued beforehand. Answers, file names and folders wait in separate first-in,
 * first-out queues, while messages, output lines, sounds and links pile up in lists. One mutex
 * guards the queues and lists, and the getters return copies, so worker threads may log while a
 * test reads.
 */
#include "ScriptedUi.h"

ScriptedUi::ScriptedUi() { vx::SetUi(this); }

ScriptedUi::~ScriptedUi()
{
    // If a later instance has taken over, it stays installed. An instance that this one replaced
    // is not put back.
    if (&vx::Ui() == this)
        vx::SetUi(nullptr);
}

void ScriptedUi::PushAnswer(int answer)
{
    QMutexLocker lock(&m_lock);
    m_answers.append(answer);
}

void ScriptedUi::PushFileName(const QString& path)
{
    QMutexLocker lock(&m_lock);
    m_fileNames.append(path);
}

void ScriptedUi::PushFolder(const QString& path)
{
    QMutexLocker lock(&m_lock);
    m_folders.append(path);
}

int ScriptedUi::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    QMutexLocker lock(&m_lock);
    m_messages.append({text, caption, flags});
    // A queued answer is returned as it is, without checking that the box has such a button.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // The mask drops the icon and other flag bits, so a yes/no box with an icon still answers
    // IDNO.
    switch (flags & vx::MB_TYPEMASK) {
    case vx::MB_OK: return vx::IDOK;
    case vx::MB_YESNO: return vx::IDNO;
    default: return vx::IDCANCEL;
    }
}

void ScriptedUi::WriteOutput(int tab, const QString& text)
{
    QMutexLocker lock(&m_lock);
    m_lines.append({tab, text});
}

QString ScriptedUi::GetOpenFileName(const QString&, const QString&, const QString&)
{
    QMutexLocker lock(&m_lock);
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

QString ScriptedUi::GetSaveFileName(const QString&, const QString&, const QString&)
{
    // Open and save choosers share one queue, so names must be pushed in the order the dialogs
    // appear.
    QMutexLocker lock(&m_lock);
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

QString ScriptedUi::GetExistingDirectory(const QString&, const QString& initialPath)
{
    QMutexLocker lock(&m_lock);
    // Noted even when the empty queue makes the chooser cancel.
    m_folderStarts.append(initialPath);
    return m_folders.isEmpty() ? QString() : m_folders.takeFirst();
}

QStringList ScriptedUi::FolderChooserStarts() const
{
    QMutexLocker lock(&m_lock);
    return m_folderStarts;
}

QList<ShownMessage> ScriptedUi::Messages() const
{
    QMutexLocker lock(&m_lock);
    return m_messages;
}

QStringList ScriptedUi::Lines(int tab) const
{
    QMutexLocker lock(&m_lock);
    QStringList out;
    for (const auto& l : m_lines)
        if (l.first == tab)
            out.append(l.second);
    return out;
}

QStringList ScriptedUi::AllLines() const
{
    QMutexLocker lock(&m_lock);
    QStringList out;
    for (const auto& l : m_lines)
        out.append(QStringLiteral("%1: %2").arg(l.first).arg(l.second));
    return out;
}

bool ScriptedUi::HasLine(int tab, const QString& text) const
{
    // Lines takes the lock itself; holding the non-recursive mutex here as well would deadlock.
    return Lines(tab).contains(text);
}

void ScriptedUi::Clear()
{
    // Unused answers go too, so none leaks into the next step; the audio setting stays.
    QMutexLocker lock(&m_lock);
    m_answers.clear();
    m_fileNames.clear();
    m_folders.clear();
    m_folderStarts.clear();
    m_messages.clear();
    m_sounds.clear();
    m_lines.clear();
    m_urls.clear();
    m_redraws = 0;
}

void ScriptedUi::OpenUrl(const QString& url)
{
    QMutexLocker lock(&m_lock);
    m_urls << url;
}

QStringList ScriptedUi::OpenedUrls() const
{
    QMutexLocker lock(&m_lock);
    return m_urls;
}

void ScriptedUi::PlaySound(const QString& file)
{
    QMutexLocker lock(&m_lock);
    m_sounds << file;
}

QStringList ScriptedUi::PlayedSounds() const
{
    QMutexLocker lock(&m_lock);
    return m_sounds;
}
