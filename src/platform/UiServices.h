#pragma once
// The one way model and link code reaches the user: message boxes with their
// answers, activity-log lines, file choosers and redraw requests. The application
// implements it with widgets; tests install a scripted fake.

#include <QString>
#include <QStringList>

namespace vx {

// Message-box buttons, icons and answers, numbered as the dialogs they stand for.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Activity log tabs.
enum OutputTab : int { OUTPUT_DESIGN = 1, OUTPUT_COMMANDS = 2, OUTPUT_COMPANION = 3 };

class IUiServices
{
public:
    virtual ~IUiServices() = default;

    // Modal message on the user-interface thread; returns one of the answers.
    // An empty caption means the application's name.
    virtual int MessageBox(const QString& text, const QString& caption, unsigned flags) = 0;
    // One activity-log line on tab 1..3; any thread.
    virtual void WriteOutput(int tab, const QString& text) = 0;
    // File choosers; an empty result means cancelled. filter uses "Name (*.ext)" entries joined by ";;".
    virtual QString GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter) = 0;
    // Folder chooser; an empty result means cancelled. Without a user interface it is cancelled.
    virtual QString GetExistingDirectory(const QString& title, const QString& initialPath);
    // Asks for the canvas to be drawn again soon; any thread.
    virtual void RequestRedraw() = 0;
    // Opens an address in the user's browser (help pages); without a desktop it is traced.
    virtual void OpenUrl(const QString& url);
    // Plays a WAV file once, from its start; an empty name sounds the system beep. Any
    // thread: the request is queued to the user-interface thread, which owns the sounds.
    virtual void PlaySound(const QString& file);
    // Whether there is an audio output to play sounds on at all (a test button says so when not).
    virtual bool HasAudioOutput();
};

// Answers every question with its safe default (Cancel or No), logs lines to the debug output.
class QuietUiServices : public IUiServices
{
public:
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void WriteOutput(int tab, const QString& text) override;
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void RequestRedraw() override {}
};

// The services in use; never null (quiet ones until the application or a test installs its own).
IUiServices& Ui();
// Installs services (null restores the quiet ones). The caller keeps ownership.
void SetUi(IUiServices* services);

inline int MessageBox(const QString& text, unsigned flags = MB_OK, const QString& caption = QString())
{
    return Ui().MessageBox(text, caption, flags);
}
inline void WriteOutput(int tab, const QString& text) { Ui().WriteOutput(tab, text); }

// The online help page of a topic ("vl_help_addcsvsource"): the help base address
// (setting "HelpBase", ending in "helpvl/"), the topic and ".php".
QString HelpPageUrl(const QString& topic);
inline void OpenHelpPage(const QString& topic) { Ui().OpenUrl(HelpPageUrl(topic)); }

// The application's name, also the default caption of message boxes.
QString ApplicationName();

} // namespace vx
