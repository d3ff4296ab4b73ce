/*
 * Implements vx::IUiServices with Qt dialogs and the main frame; an instance serves vx::Ui() from
 * its construction until it is destroyed or another takes its place.
 */
#pragma once
// The user-interface services over widgets: message boxes, file choosers, the activity log and sounds.

#include "platform/UiServices.h"

#include <QPointer>

class CMainFrame;
class SoundService;

class WidgetUiServices : public vx::IUiServices
{
public:
    explicit WidgetUiServices(CMainFrame* frame);
    ~WidgetUiServices() override;

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void WriteOutput(int tab, const QString& text) override;
    QString GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter) override;
    QString GetExistingDirectory(const QString& title, const QString& initialPath) override;
    void RequestRedraw() override;
    void OpenUrl(const QString& url) override;
    void PlaySound(const QString& file) override;
    bool HasAudioOutput() override;

private:
    // Becomes null by itself when the frame is destroyed. Log lines and redraw requests are then
    // dropped, and dialogs open without a parent.
    QPointer<CMainFrame> m_frame;
    SoundService* m_sounds = nullptr;   // owned by the application object
};
