// The design annotations drawn beside a window ("CMD: ...", "CMDID (int): ...",
// companion id and name, status icons, an input window's companion name) reach the
// live canvas whole and up to date: after a long companion name, a binding made or
// a companion descriptor arriving while the canvas runs live, or a display switch
// toggled, the object layer a live frame leaves equals a one-pass render of the
// same state. A window dropped beside another moves clear of what that one draws
// around it.

#include "canvas/Display.h"
#include "display/OutputWindow.h"
#include "display/UDPGauge.h"
#include "links/FrameLinks.h"
#include "model/DisplayTab.h"
#include "model/HitRecord.h"
#include "model/System.h"
#include "model/UDPTargetCommand.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kCanvasWidth = 900;
constexpr int kCanvasHeight = 500;
// Antialiased text blended through a cached picture may differ this much per channel
// from the same text drawn straight onto the canvas.
constexpr int kBlendTolerance = 24;
constexpr qint32 kCompanionOutputId = 41;
constexpr qint32 kCompanionInputId = 42;

struct AnnotationRig
{
    CFrameLinks frame;
    CSystem system;
    CFontSet fonts;
    HitRecord hit;
    CDisplay display;
    COutputWindow* button = nullptr;
    CUDPGauge* dial = nullptr;
    std::unique_ptr<CUDPTargetCommand> command = std::make_unique<CUDPTargetCommand>();

    AnnotationRig()
    {
        frame.m_pSystem = &system;
        frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        display.Initialize(&frame, &fonts, &hit, RECT{0, 62, kCanvasWidth, 62 + kCanvasHeight});
        display.Resize(RECT{0, 62, kCanvasWidth, 62 + kCanvasHeight});
        const qint32 tab = display.CurrentTabId();

        // a command window with every annotation switched on
        button = new COutputWindow;
        button->id = 301;
        button->m_nKind = OUTPUTWIN_COMMAND;
        button->m_nTabId = tab;
        button->m_strName = QStringLiteral("Gear");
        button->m_rect = RECT{60, 120, 180, 170};
        button->m_nCompanionOutputId = kCompanionOutputId;
        button->m_bShowPort = true;
        system.m_listOutputWindows.AddTail(button);

        command->id = 7;
        command->m_strName = QStringLiteral("Lower the landing gear");
        command->m_strExternalId = QStringLiteral("GEAR-DOWN-1");

        // a dial showing its companion input's name above its title
        dial = new CUDPGauge;
        dial->id = 401;
        dial->m_nKind = INPUTWIN_CIRCULAR;
        dial->m_nSubKind = 1;
        dial->m_nTabId = tab;
        dial->m_rcWindow = RECT{600, 200, 728, 328};
        dial->MoveTo(600, 200);
        dial->m_dMax = 100.0;
        dial->m_dRange = 100.0;
        dial->m_strTitle = QStringLiteral("Oil");
        dial->m_nCompanionInputId = kCompanionInputId;
        dial->m_bShowCompanionName = true;
        dial->CreateOwnedObjects();
        system.m_listInputWindows.AddTail(dial);
    }
    ~AnnotationRig() { system.DeleteAllComponents(); }
};

// Pixels where a live frame's object layer and a one-pass render differ by more than
// blending explains, and the first of them.
QString LiveAgainstFullRender(CDisplay& display)
{
    display.RenderLive();
    const QImage live = display.ObjectLayer().copy();
    display.Render();
    const QImage full = display.ObjectLayer();
    if (live.size() != full.size())
        return QStringLiteral("sizes differ");
    int differ = 0;
    QPoint first;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            const QRgb a = live.pixel(x, y);
            const QRgb b = full.pixel(x, y);
            const int d = qMax(qMax(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b))), qAbs(qBlue(a) - qBlue(b)));
            if (d > kBlendTolerance && differ++ == 0)
                first = QPoint(x, y);
        }
    if (differ == 0)
        return QString();
    return QStringLiteral("%1 pixels differ, the first at (%2, %3)").arg(differ).arg(first.x()).arg(first.y());
}

} // namespace

class TestOutputAnnotations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void liveFrameShowsAnnotationsWhole_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("long companion name before the first frame") << QStringLiteral("long name");
        QTest::newRow("command bound while live") << QStringLiteral("bind");
        QTest::newRow("command unbound while live") << QStringLiteral("unbind");
        QTest::newRow("companion output arrives while live") << QStringLiteral("companion output");
        QTest::newRow("companion input arrives while live") << QStringLiteral("companion input");
        QTest::newRow("annotation switch toggled while live") << QStringLiteral("toggle");
    }

    void liveFrameShowsAnnotationsWhole()
    {
        QFETCH(QString, change);
        AnnotationRig rig;
        if (change == QLatin1String("long name"))
            rig.system.AddCompanionOutput(kCompanionOutputId, QStringLiteral("Hydraulic pressure, left main gear bay"), 0);
        if (change == QLatin1String("unbind"))
            rig.button->SetTargetCommand(rig.command->id, rig.command.get());
        rig.display.RenderLive();

        if (change == QLatin1String("bind")) {
            rig.button->SetTargetCommand(rig.command->id, rig.command.get());
        } else if (change == QLatin1String("unbind")) {
            rig.button->SetTargetCommand(0, nullptr);
        } else if (change == QLatin1String("companion output")) {
            rig.system.AddCompanionOutput(kCompanionOutputId, QStringLiteral("Gear lever"), 0);
        } else if (change == QLatin1String("companion input")) {
            rig.system.AddCompanionInput(kCompanionInputId, QStringLiteral("Oil pressure"), 0);
        } else if (change == QLatin1String("toggle")) {
            // what the ribbon's display switches do while live: a redraw from fresh pictures
            rig.button->m_bShowIntCommandId = !rig.button->m_bShowIntCommandId;
            rig.display.InvalidateLive(true);
        }
        const QString diff = LiveAgainstFullRender(rig.display);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void droppedWindowGetsRoom_data()
    {
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QPoint>("at");   // the new window's top-left corner
        QTest::addColumn<bool>("moves");
        // the command window's annotations run right of it, the dial's title above it
        QTest::newRow("dial just right of the command window") << QStringLiteral("dial") << QPoint(200, 110) << true;
        QTest::newRow("command window just left of the dial") << QStringLiteral("command") << QPoint(460, 230) << true;
        QTest::newRow("command window far from both") << QStringLiteral("command") << QPoint(60, 380) << false;
    }

    void droppedWindowGetsRoom()
    {
        QFETCH(QString, dropped);
        QFETCH(QPoint, at);
        QFETCH(bool, moves);
        AnnotationRig rig;
        rig.button->SetTargetCommand(rig.command->id, rig.command.get());
        rig.display.Render();
        CNode* made = nullptr;
        if (dropped == QLatin1String("dial")) {
            auto* dial = new CUDPGauge;
            dial->m_nKind = INPUTWIN_CIRCULAR;
            dial->m_nSubKind = 1;
            dial->m_nTabId = rig.display.CurrentTabId();
            dial->m_rcWindow = RECT{0, 0, 128, 128};
            dial->MoveTo(at.x(), at.y());
            dial->m_strTitle = QStringLiteral("New dial");
            dial->CreateOwnedObjects();
            rig.system.m_listInputWindows.AddTail(dial);
            made = dial;
        } else {
            auto* window = new COutputWindow;
            window->m_nKind = OUTPUTWIN_COMMAND;
            window->m_nTabId = rig.display.CurrentTabId();
            window->m_strName = QStringLiteral("New");
            window->m_rect = RECT{at.x(), at.y(), at.x() + 120, at.y() + 50};
            rig.system.m_listOutputWindows.AddTail(window);
            made = window;
        }
        const QRect before = rig.display.PaintedArea(*made);
        QCOMPARE(rig.display.MakeRoomFor(*made), moves);
        const QRect after = rig.display.PaintedArea(*made);
        QCOMPARE(after != before, moves);
        for (CNode* other : {static_cast<CNode*>(rig.button), static_cast<CNode*>(rig.dial)})
            QVERIFY2(!after.intersects(rig.display.PaintedArea(*other)), "the new window still runs over a neighbour");
        // what shows on the canvas agrees: the new window's area keeps clear of the neighbours'
        const QString diff = LiveAgainstFullRender(rig.display);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // In a small or crowded view the free place can lie below what shows: the window
    // then stays where it was dropped (moved out of sight, the drop looked lost).
    void droppedWindowStaysWhenNoRoomShows()
    {
        AnnotationRig rig;
        rig.button->SetTargetCommand(rig.command->id, rig.command.get());
        rig.display.Resize(RECT{0, 62, 450, 62 + 180});
        rig.display.Render();
        auto* dial = new CUDPGauge;
        dial->m_nKind = INPUTWIN_CIRCULAR;
        dial->m_nSubKind = 1;
        dial->m_nTabId = rig.display.CurrentTabId();
        dial->m_rcWindow = RECT{0, 0, 128, 128};
        dial->MoveTo(200, 110);
        dial->m_strTitle = QStringLiteral("New dial");
        dial->CreateOwnedObjects();
        rig.system.m_listInputWindows.AddTail(dial);
        const RECT before = dial->m_rcWindow;
        QVERIFY(!rig.display.MakeRoomFor(*dial));
        QCOMPARE(dial->m_rcWindow.left, before.left);
        QCOMPARE(dial->m_rcWindow.top, before.top);
    }
};

QTEST_MAIN(TestOutputAnnotations)
#include "tst_outputannotations.moc"
