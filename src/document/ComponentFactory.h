#pragma once
// Makes the component a catalogue entry describes at a drop point: its defaults,
// size, names and helper objects, appended to the system model on the current tab.

#include "platform/Geometry.h"

#include <QString>
#include <functional>

class CChart;
class CGraphic;
class CMainFrameCore;
class CNode;
class COutputTemplate;
class COutputWindow;
class CSystem;
class CUDPGauge;
class CbvxlinkView;

// A picture as the image dialogs name it: the full path, then the file's name and
// extension for the look-up beside the project.
struct ImageChoice
{
    QString path;
    QString name;
    QString extension;

    static ImageChoice FromPath(const QString& path);
};

class CComponentFactory
{
public:
    // Drop points are cut to this grid, toward zero.
    static constexpr int kDropGrid = 4;

    CComponentFactory(CMainFrameCore& frame, CSystem& system, CbvxlinkView* view);

    // The centre of a new component in canvas coordinates, from a point in the view.
    static POINT DropPoint(int x, int y, const RECT& canvas, POINT scroll);

    // The component made at canvas point (x0, y0), or null when nothing was made
    // (cancelled, refused, a kind without a component). category receives its family.
    CNode* AddComponent(int x0, int y0, const COutputTemplate& entry, qint32* category = nullptr);
    // The entry opens a dialog of its own before its component is complete (an
    // image, an image button).
    static bool AsksTheUser(const COutputTemplate& entry);
    CGraphic* PlaceImageGraphic(int x0, int y0, qint32 tabId);

    // What the factory asks of the user and the activity log; tests script them.
    // Each defaults to the user-interface services.
    std::function<bool(ImageChoice&)> m_chooseImage;
    // The image button's dialog over a working copy of the window: the up and
    // down pictures. False: cancelled.
    std::function<bool(COutputWindow&, ImageChoice&, ImageChoice&)> m_editImageButton;
    std::function<void(const QString&)> m_log;
    // Why a gallery entry could not be placed (an error box by default).
    std::function<void(const QString&)> m_report;

private:
    CUDPGauge* AddInputWindow(int x0, int y0, const COutputTemplate& entry);
    CChart* AddChart(int x0, int y0, const COutputTemplate& entry);
    CGraphic* AddGraphic(int x0, int y0, const COutputTemplate& entry);
    COutputWindow* AddOutputWindow(int x0, int y0, const COutputTemplate& entry);
    bool FinishImageButton(COutputWindow* window, int x0, int y0);
    CNode* AddFromFile(int x0, int y0, const COutputTemplate& entry, qint32* category);
    void Log(const QString& text);
    void Report(const QString& text);
    // A gallery element names the source of the project it was saved from; with no
    // such source here, it names none.
    void ForgetForeignSource(qint32 category, CNode& component);
    void CommonEnd();
    qint32 CurrentTab() const;

    CMainFrameCore& m_frame;
    CSystem& m_system;
    CbvxlinkView* m_pView;
};
