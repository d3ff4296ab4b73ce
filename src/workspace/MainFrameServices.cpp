// The main frame's services: colour galleries, contextual categories, looks, pane
// toggles, log clearing, host addresses, panel hit tests and the command table.

#include "workspace/MainFrame.h"

#include "document/LiveRunControl.h"
#include "document/bvxlinkDoc.h"
#include "platform/Logging.h"
#include "workspace/OutputWnd.h"
#include "workspace/RibbonBar.h"
#include "workspace/RibbonControls.h"
#include "workspace/bvxlinkView.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QNetworkInterface>
#include <QSettings>
#include <QStyleFactory>

namespace {

// The thirteen colour buttons in the order they are filled, with their first two group labels.
struct ColourButton
{
    // The ribbon id the button is looked up by; an id the ribbon doesn't hold is passed over.
    int id;
    // Title above the gray ramp. Both titles are read as Latin-1, so other characters would come
    // out wrong.
    const char* first;
    // Title above the green ramp. The blue, yellow and red ramps follow without one and so read as
    // part of the same group.
    const char* second;
};
// The position in this table counts: FillRibbonColorGalleries leaves entry 0 without "More Colors"
// and changes the splash text at entries 1, 9 and 11. A row put in earlier moves all of these.
constexpr ColourButton kColourButtons[] = {
    {32911, "Gray Background", "Color Background"},   {32813, "Gray Background", "Color Background"},
    {32812, "Gray Background", "Color Background"},   {33221, "Gray Background", "Color Background"},
    {33235, "Gray Background", "Color Background"},   {33198, "Gray Background", "Color Background"},
    {33192, "Gray Labels", "Color Labels"},           {33155, "Gray Gridlines", "Color Gridlines"},
    {33164, "Gray Title", "Color Title"},             {33165, "Gray Legend Text", "Color Legend Text"},
    {32795, "Gray Value Text", "Color Value Text"},   {32857, "Gray Background", "Color Background"},
    {33103, "Gray Background", "Color Background"},
};

// Shared by the first fill and by the refill in ShowContextCategory, so a button has the same
// white automatic entry after both.
void SetDisabledAutomatic(CRibbonColorButton& button)
{
    button.SetDefaultCommand(false);
    button.SetAutomaticColorButton(QStringLiteral("&Automatic"), QColor(255, 255, 255), false);
}

QPalette LookPalette(int id, const QPalette& current)
{
    // Starting from the style's standard palette, and not from the current one, keeps colours of
    // the previous look from lingering. The highlight set for 216, for example, is gone again in
    // any look that builds its own palette.
    QPalette p = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    const auto tint = [&p](QColor window, QColor base, QColor text, QColor button) {
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::Base, base);
        // Four percent brighter than the window colour: a gray of 236 becomes about 245.
        p.setColor(QPalette::AlternateBase, window.lighter(104));
        p.setColor(QPalette::Button, button);
        // a disabled control's ink lies halfway to its face, so it reads as disabled
        const QColor muted((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                           (text.blue() + window.blue()) / 2);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            // Setting a role without a group writes it for all groups, Disabled included, so the
            // muted ink must come second. In look 216, text 232 on window 58, 58, 62 gives the
            // muted ink 145, 145, 147.
            p.setColor(role, text);
            p.setColor(QPalette::Disabled, role, muted);
        }
        // A disabled field takes the window's colour and so looks flat. It has to come after the
        // Base line above, which also wrote the Disabled group.
        p.setColor(QPalette::Disabled, QPalette::Base, window);
    };
    switch (id) {
    case 206: tint(QColor(236, 236, 236), Qt::white, Qt::black, QColor(228, 228, 228)); break;
    case 208:
    case 209:
    case 210: tint(QColor(224, 232, 242), Qt::white, Qt::black, QColor(214, 224, 238)); break;
    case 215: tint(QColor(214, 228, 246), Qt::white, QColor(21, 40, 70), QColor(200, 218, 242)); break;
    case 216:
        tint(QColor(58, 58, 62), QColor(40, 40, 44), QColor(232, 232, 232), QColor(70, 70, 76));
        // The one look with a highlight of its own; the others use the style's.
        p.setColor(QPalette::Highlight, QColor(96, 128, 176));
        break;
    case 217: tint(QColor(232, 235, 240), Qt::white, Qt::black, QColor(220, 224, 230)); break;
    case 218: tint(QColor(222, 242, 246), Qt::white, QColor(10, 48, 60), QColor(204, 234, 240)); break;
    case 211:
    case 212:
    case 213:
    // Drops the palette begun above and hands back the one in use. Choosing 212 after the dark 216
    // therefore leaves the program dark.
    case 214: return current;   // the Office 2007 look with its style unchanged
    default: break;             // 205, 207, 219: the plain palette of the style
    }
    return p;
}

// The ribbon takes the colours of the Office 2007 styles; the other looks give it its
// light face, and the Office 2007 look with its style unchanged keeps what it has.
CMyRibbonBar::Look RibbonLookOf(int id, CMyRibbonBar::Look current)
{
    // Ids 211 to 214 must keep the current look here as they do in LookPalette, or ribbon and
    // windows would drift apart. Looks 206, 208 to 210 and 218 tint the windows but still get the
    // light ribbon.
    switch (id) {
    case 215: return CMyRibbonBar::LookBlue;
    case 216: return CMyRibbonBar::LookBlack;
    case 217: return CMyRibbonBar::LookSilver;
    case 211:
    case 212:
    case 213:
    case 214: return current;
    default: return CMyRibbonBar::LookLight;
    }
}

} // namespace

// ---------------------------------------------------------------- colour galleries

void CMainFrame::FillRibbonColorGalleries()
{
    // Sixteen entries from white to black, three of them slightly tinted, such as 119, 136, 153.
    // The four colour ramps have eight each, from pale to dark.
    static const QRgb gray[] = {qRgb(255, 255, 255), qRgb(248, 248, 255), qRgb(248, 248, 248), qRgb(244, 244, 244),
                                qRgb(240, 240, 240), qRgb(234, 234, 234), qRgb(228, 228, 228), qRgb(210, 210, 210),
                                qRgb(192, 192, 192), qRgb(164, 164, 164), qRgb(119, 136, 153), qRgb(128, 128, 128),
                                qRgb(92, 92, 92),    qRgb(47, 79, 79),    qRgb(48, 48, 48),    qRgb(0, 0, 0)};
    static const QRgb blue[] = {qRgb(204, 229, 255), qRgb(153, 204, 255), qRgb(102, 178, 255), qRgb(51, 153, 255),
                                qRgb(0, 128, 255),   qRgb(0, 102, 204),   qRgb(0, 76, 153),    qRgb(0, 51, 102)};
    static const QRgb green[] = {qRgb(204, 255, 229), qRgb(153, 255, 204), qRgb(102, 255, 178), qRgb(51, 255, 153),
                                 qRgb(0, 255, 128),   qRgb(0, 204, 102),   qRgb(0, 153, 76),    qRgb(0, 102, 51)};
    static const QRgb yellow[] = {qRgb(255, 255, 204), qRgb(255, 255, 153), qRgb(255, 255, 102), qRgb(255, 255, 51),
                                  qRgb(255, 255, 0),   qRgb(204, 204, 0),   qRgb(153, 153, 0),   qRgb(102, 102, 0)};
    static const QRgb red[] = {qRgb(255, 204, 204), qRgb(255, 153, 153), qRgb(255, 102, 102), qRgb(255, 51, 51),
                               qRgb(255, 0, 0),     qRgb(204, 0, 0),     qRgb(153, 0, 0),     qRgb(102, 0, 0)};
    // filled once per frame, in this order
    m_ramps[GrayRamp] = QList<QRgb>(std::begin(gray), std::end(gray));
    // Stored under the Ramp value, so the order of these lines doesn't matter to readers. The
    // lists stay in the frame because ShowContextCategory fills its palette from them again.
    m_ramps[BlueRamp] = QList<QRgb>(std::begin(blue), std::end(blue));
    m_ramps[GreenRamp] = QList<QRgb>(std::begin(green), std::end(green));
    m_ramps[YellowRamp] = QList<QRgb>(std::begin(yellow), std::end(yellow));
    m_ramps[RedRamp] = QList<QRgb>(std::begin(red), std::end(red));

    for (int i = 0; i < int(std::size(kColourButtons)); ++i) {
        // The splash text changes before the button is looked up, so it appears even if that
        // button is missing.
        if (i == 1)
            ShowSplashStatus(QStringLiteral("Inserting visualization templates..."));
        else if (i == 9)
            ShowSplashStatus(QStringLiteral("Building gauges..."));
        else if (i == 11)
            ShowSplashStatus(QStringLiteral("Creating chart templates..."));
        // Null when the ribbon has no such element or it is of another type, as after a failed
        // load of the description. The button is then skipped and the rest are still filled.
        auto* button = m_wndRibbonBar->FindByIDAs<CRibbonColorButton>(kColourButtons[i].id);
        if (!button)
            continue;
        button->AddColorsGroup(QString::fromLatin1(kColourButtons[i].first), m_ramps[GrayRamp]);
        button->AddColorsGroup(QString::fromLatin1(kColourButtons[i].second), m_ramps[GreenRamp]);
        button->AddColorsGroup(QString(), m_ramps[BlueRamp]);
        button->AddColorsGroup(QString(), m_ramps[YellowRamp]);
        button->AddColorsGroup(QString(), m_ramps[RedRamp]);
        SetDisabledAutomatic(*button);
        // Entry 0, the button 32911, offers only the ramps.
        if (i > 0)
            button->EnableOtherButton(QStringLiteral("&More Colors..."), QStringLiteral("More colors"));
    }
}

void CMainFrame::ShowContextCategory(int n)
{
    // Of the three cases, only 5 reveals a contextual category. Any other index just switches to
    // that category and leaves the contextual ones as they are.
    if (n == -1) {
        m_wndRibbonBar->HideAllContextCategories();
        return;
    }
    if (n != 5) {
        m_wndRibbonBar->SetActiveCategory(n);
        return;
    }
    m_wndRibbonBar->ShowContextCategories(5);
    m_wndRibbonBar->SetActiveCategory(5);
    if (auto* fill = m_wndRibbonBar->FindByIDAs<CRibbonColorButton>(ID_BUTTON_CLR_GRAPHIC_BACK)) {
        // Adding a group appends to what is there, so without this each opening would lengthen the
        // palette by five more groups.
        fill->RemoveAllColors();
        fill->AddColorsGroup(QStringLiteral("Gray Background"), m_ramps[GrayRamp]);
        fill->AddColorsGroup(QStringLiteral("Color Background"), m_ramps[GreenRamp]);
        fill->AddColorsGroup(QString(), m_ramps[BlueRamp]);
        fill->AddColorsGroup(QString(), m_ramps[YellowRamp]);
        fill->AddColorsGroup(QString(), m_ramps[RedRamp]);
        SetDisabledAutomatic(*fill);
        // no entry for other colours after a refill
        fill->EnableOtherButton(QString(), QString());
    }
}

// ---------------------------------------------------------------- looks

void CMainFrame::ApplyLook(int id)
{
    // one style everywhere, set once; the looks differ by palette. Setting the style
    // again would restyle every widget with the palette of the look being replaced.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        // If the style can't be created, the present one stays and only the palette changes.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    // Comes after the style, because LookPalette begins with the standard palette of the style in
    // force. The current palette is passed for the looks that keep it.
    QApplication::setPalette(LookPalette(id, QApplication::palette()));
}

void CMainFrame::OnApplicationLook(int id)
{
    // Override cursors are stacked, so this one needs the matching restore at the end; a return in
    // between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qCDebug(lcWorkspace) << "CMainFrame::OnApplicationLook";
    // The update handlers of the look commands compare their id with this value, which moves the
    // check mark to the new look.
    m_nAppLook = id;
    ApplyLook(id);
    // The ribbon's current look is passed in because ids 211 to 214 return it unchanged.
    m_wndRibbonBar->SetLook(RibbonLookOf(id, m_wndRibbonBar->CurrentLook()));
    m_wndRibbonBar->SetWindows7Look(id == ID_VIEW_APPLOOK_WINDOWS_7);
    update();
    // A default QSettings uses the organization and application names set on the application, so
    // those must be in place before a look is chosen.
    QSettings().setValue(QStringLiteral("ApplicationLook"), id);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- panes and logs

QDockWidget* CMainFrame::Pane(int toggleId) const
{
    // An unknown id gives null and adds nothing to the map.
    const auto it = m_panes.find(toggleId);
    return it == m_panes.end() ? nullptr : it->second;
}

bool CMainFrame::PaneFlag(int toggleId) const
{
    // An unknown id reads as not shown.
    const auto it = m_paneFlags.find(toggleId);
    return it != m_paneFlags.end() && it->second;
}

// Flips the stored flag and makes the pane follow it. The flag itself is brought in line with the
// pane by the update handler in RegisterFrameCommands, so a pane closed with its own button is
// opened by the next toggle.
void CMainFrame::OnTogglePane(int toggleId)
{
    QDockWidget* pane = Pane(toggleId);
    if (!pane)
        return;
    const bool show = !m_paneFlags[toggleId];
    m_paneFlags[toggleId] = show;
    pane->setVisible(show);
    // A pane that comes back into a tab group could otherwise stay behind its neighbours.
    if (show)
        pane->raise();
}

void CMainFrame::OnClearLog(int id)
{
    switch (id) {
    // Tab 0 stands for all three tabs, and the tab in front doesn't change. The single clears
    // below bring their tab forward first, so the user sees which one was emptied.
    case ID_BUTTON_CLEARFEEDBACKALL: m_wndOutput->ClearTab(0); break;
    case ID_BUTTON_CLEARFEEDBACKSYSTEM:
        m_wndOutput->ActivateTab(1);
        m_wndOutput->ClearTab(1);
        break;
    case ID_BUTTON_CLEARFEEDBACKEXECUTE:
        m_wndOutput->ActivateTab(2);
        m_wndOutput->ClearTab(2);
        break;
    case ID_BUTTON_CLEARBVXLOG:
        m_wndOutput->ActivateTab(3);
        m_wndOutput->ClearTab(3);
        break;
    default: break;
    }
}

void CMainFrame::OnViewOutputWindow()
{
    // Set along with the pane, so that a toggle before the next update pass hides the pane rather
    // than showing it again.
    m_paneFlags[ID_CHECK_PANEFEEDBACK] = true;
    m_wndOutput->show();
    m_wndOutput->raise();
    m_wndOutput->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- addresses and panels

int CMainFrame::GetHostAddresses(QStringList& list)
{
    // Counts only what this call adds, whatever the list held before.
    int count = 0;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // Leaves out IPv6 and 127.x.x.x. Other IPv4 addresses all count, including a self-assigned
        // 169.254.x.x one, so the first in the list needn't be the one that reaches the network.
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        list.append(address.toString());
        ++count;
        qCDebug(lcWorkspace).noquote() << QStringLiteral("\tIP Address #%1: %2").arg(count).arg(address.toString());
    }
    return count;
}

namespace {
// Registry entries from the tail (the panel drawn last, on top) to the head; a panel
// is hit on its top bar, or on its feed while the feed is shown.
template <typename Entry, typename Object>
Entry* HitTestPanels(const CNodeList& entries, int x, int y, Object* (Entry::*object)() const)
{
    const auto items = entries.Items<Entry>();
    // Copied into a QList to walk it backwards. Where two panels overlap, the later entry is met
    // first and wins, which matches what the user sees on top.
    const QList<Entry*> list(items.begin(), items.end());
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        // The accessor is passed in as a member pointer, which lets one search serve sources and
        // targets. An entry without a panel yields null and is passed over.
        const Object* panel = ((*it)->*object)();
        // The rows' rectangle counts only while the feed is shown; otherwise a click on empty
        // canvas below the top bar would still hit the panel.
        if (panel && (panel->m_rcPanel.PtInRect(x, y) || (panel->GetShowActivity() && panel->m_rcRows.PtInRect(x, y))))
            return *it;
    }
    return nullptr;
}
} // namespace

// The member pointer settles both template types, the entry and the panel it holds. The point must
// be in the coordinates the panel rectangles use.
CDataSourceVL* CMainFrame::HitTestDataSource(int x, int y) const
{
    return HitTestPanels(m_core.m_dataSourceMgr.m_entries, x, y, &CDataSourceVL::Source);
}

CDataTargetVL* CMainFrame::HitTestDataTarget(int x, int y) const
{
    return HitTestPanels(m_core.m_dataTargetMgr.m_entries, x, y, &CDataTargetVL::Target);
}

// ---------------------------------------------------------------- command table

void CMainFrame::RegisterFrameCommands()
{
    using R = CCommandRegistry;
    // Goes over the panes in the map at this moment, so a pane added later would have no toggle
    // command.
    for (const auto& [id, pane] : m_panes) {
        // A plain copy for the lambdas, which outlive the loop; C++17 doesn't allow a structured
        // binding to be captured.
        const int toggle = id;
        m_commands.Add(R::Frame, toggle, [this, toggle] { OnTogglePane(toggle); },
                       [this, toggle](CCmdUI& ui) {
                           // the flag follows the pane when the user closes it on its own
                           const bool shown = !Pane(toggle)->isHidden();
                           // Only a pane hidden on its own is reported by isHidden. One that is
                           // off screen merely because the main window is still counts as shown,
                           // so hiding the window doesn't clear the flags.
                           m_paneFlags[toggle] = shown;
                           ui.SetCheck(shown);
                       });
    }
    for (int id : {ID_BUTTON_CLEARFEEDBACKALL, ID_BUTTON_CLEARFEEDBACKSYSTEM, ID_BUTTON_CLEARFEEDBACKEXECUTE,
                   ID_BUTTON_CLEARBVXLOG})
        m_commands.Add(R::Frame, id, [this, id] { OnClearLog(id); });
    m_commands.Add(R::Frame, ID_VIEW_OUTPUTWND, [this] { OnViewOutputWindow(); },
                   [](CCmdUI& ui) { ui.Enable(); });
    // Covers all fifteen ids from 205 to 219. The ids must stay consecutive, and since each
    // handler compares its id with the one stored look, at most one is checked.
    for (int id = ID_VIEW_APPLOOK_FIRST; id <= ID_VIEW_APPLOOK_WINDOWS_7; ++id)
        m_commands.Add(R::Frame, id, [this, id] { OnApplicationLook(id); },
                       [this, id](CCmdUI& ui) { ui.SetCheck(m_nAppLook == id); });
    m_commands.Add(R::Frame, ID_APP_EXIT, [this] { ExitApplication(); });

    m_commands.Add(R::Frame, ID_BUTTON_DELETEUDPTGT, [this] { m_core.OnDeleteUDPTarget(); },
                   [this](CCmdUI& ui) { ui.Enable(m_core.ShownTarget() != nullptr); });
    m_commands.Add(R::Frame, ID_BUTTON_RESETDATA, [this] { m_core.OnResetData(); },
                   [this](CCmdUI& ui) {
                       // Worked out anew on each pass. One selected CSV or UDP source is enough;
                       // with only a serial source selected the command stays disabled. An entry
                       // without a source object is ignored.
                       bool any = false;
                       for (CDataSourceVL* entry : m_core.m_dataSourceMgr.m_entries.Items<CDataSourceVL>()) {
                           const CDataSourceBase* source = entry->Source();
                           // serial sources do not count
                           if (source && source->m_bSelected
                               && (entry->m_nKind == SOURCE_CSV || entry->m_nKind == SOURCE_UDP))
                               any = true;
                       }
                       ui.Enable(any);
                   });
    m_commands.Add(R::Frame, ID_BUTTON_DELETEDATASOURCE,
                   [this] {
                       // The canvas is redrawn only if the source was really deleted; a false
                       // result leaves everything as it was.
                       if (CDataSourceVL* entry = m_core.ShownSource(); entry && m_core.DeleteDataSource(entry))
                           RedrawAll();
                   },
                   [this](CCmdUI& ui) { ui.Enable(m_core.ShownSource() != nullptr); });
    // the shown source's (target's) raw feed on its canvas panel
    m_commands.Add(R::Frame, ID_CHECK_RBN_SHOWSRCAVTIVITY,
                   [this] {
                       // Looked up again although the command is disabled without a shown source:
                       // that state dates from the last update pass, and the source may have gone
                       // since.
                       if (CDataSourceVL* entry = m_core.ShownSource()) {
                           entry->SetShowActivity(!entry->GetShowActivity());
                           // The entry is handed to the core again after the change, and the
                           // canvas is drawn last, so that it already shows or omits the feed.
                           m_core.ShowSource(entry);
                           RenderAndPresent();
                       }
                   },
                   [this](CCmdUI& ui) {
                       const CDataSourceVL* entry = m_core.ShownSource();
                       ui.Enable(entry != nullptr);
                       // The null test comes first, so with no source shown the box is unchecked
                       // as well as disabled.
                       ui.SetCheck(entry && entry->GetShowActivity());
                   });
    m_commands.Add(R::Frame, ID_CHECK_SHOWACTIVITY_UDPT,
                   [this] {
                       // Mirrors the source command above, with the shown target in place of the
                       // source.
                       if (CDataTargetVL* entry = m_core.ShownTarget()) {
                           entry->SetShowActivity(!entry->GetShowActivity());
                           m_core.ShowTarget(entry, false);
                           RenderAndPresent();
                       }
                   },
                   [this](CCmdUI& ui) {
                       const CDataTargetVL* entry = m_core.ShownTarget();
                       ui.Enable(entry != nullptr);
                       ui.SetCheck(entry && entry->GetShowActivity());
                   });
    m_commands.Add(R::Frame, ID_PAUSE_RECEIVING, [this] {
        // The pause is switched first and the whole canvas redrawn after it, so the picture
        // reflects the new state. The same holds for sending below.
        m_core.OnPauseUnpauseReceiving();
        RedrawAll();
    });
    m_commands.Add(R::Frame, ID_PAUSE_SENDING, [this] {
        m_core.OnPauseUnpauseSending();
        RedrawAll();
    });
}

void CMainFrame::RegisterRunControlCommands()
{
    using R = CCommandRegistry;
    // Needs the view, which the constructor creates well before this call. The lambdas keep this
    // reference, so the run control must live as long as its commands stay registered.
    CLiveRunControl& run = m_pView->RunControl();
    m_commands.Add(R::View, CLiveRunControl::ID_BUTTON_STARTSIM, [&run] { run.OnStartSim(); },
                   [](CCmdUI& ui) { ui.Enable(); });
    m_commands.Add(R::View, CLiveRunControl::ID_BUTTON_DEMOMODE, [&run] { run.OnDemoMode(); },
                   [&run](CCmdUI& ui) {
                       ui.Enable();
                       ui.SetCheck(run.IsDemoMode());
                   });
    // Registered without an update handler, so nothing here sets its enabled or checked state.
    m_commands.Add(R::View, CLiveRunControl::ID_BUTTON_EXITLIVELINK, [&run] { run.OnExitLiveLink(); });
    m_commands.Add(R::View, CLiveRunControl::IDC_CHECK_SENSORDATARECEIVE, [&run] { run.OnCheckSensorDataReceive(); },
                   [&run](CCmdUI& ui) { ui.SetCheck(run.IsSensorDataReceiveChecked()); });
    m_commands.Add(R::View, CLiveRunControl::IDC_CHECK_SENSORDATASEND, [&run] { run.OnCheckSensorDataSend(); },
                   [&run](CCmdUI& ui) { ui.SetCheck(run.IsSensorDataSendChecked()); });
    m_commands.Add(R::View, CLiveRunControl::IDC_CHECK_SENDCOMMANDS, [&run] { run.OnCheckSendCommands(); },
                   [this, &run](CCmdUI& ui) {
                       // Needs the frame as well as the run control: the check mark comes from the
                       // run control, but whether commands can be sent depends on the core having
                       // a target shown.
                       ui.Enable(m_core.ShownTarget() != nullptr);
                       ui.SetCheck(run.IsSendCommandsChecked());
                   });
    m_commands.Add(R::View, CLiveRunControl::ID_CHECK_RECEIVEBVXOUTPUT,
                   [&run] { run.OnCheckReceiveCompanionOutput(); },
                   [&run](CCmdUI& ui) {
                       ui.Enable();
                       ui.SetCheck(run.IsReceiveCompanionOutputChecked());
                   });
    // The run control can change without a ribbon command, for instance through the hooks. This
    // refreshes the buttons at once instead of at the next timer tick, up to 250 ms later.
    connect(&run, &CLiveRunControl::stateChanged, this, &CMainFrame::UpdateCommandStates);
}
