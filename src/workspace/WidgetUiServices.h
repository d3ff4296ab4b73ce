#pragma once
// The user-interface services over widgets: message boxes, file choosers and the activity log.

#include "platform/UiServices.h"

#include <QPointer>

class CMainFrame;

class WidgetUiServices : public vx::IUiServices
{
public:
    explicit WidgetUiServices(CMainFrame* frame);
    ~WidgetUiServices() override;

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override;
    void WriteOutput(int tab, const QString& text) override;
    QString GetOpenFileName(const QString& title, const QString& initialPath, const QString& filter) override;
    QString GetSaveFileName(const QString& title, const QString& initialPath, const QString& filter) override;
    void RequestRedraw() override;
    void OpenUrl(const QString& url) override;

private:
    QPointer<CMainFrame> m_frame;
};
