// A serial device behind a fixed link goes away while the panel runs and comes back:
// a command button clicked with the real mouse sends its command to the device, sends
// nothing while the device is gone (the target panel shows its sender idle), and after
// a pause and "Run" open the port again the next click arrives at the new device under
// the same link.

#include "ChartTesting.h"
#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "PtyPair.h"
#include "ScreenChecks.h"
#include "document/ComponentFactory.h"
#include "display/OutputWindow.h"
#include "drawing/ImageLists.h"
#include "model/OutputTemplate.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace xkit;

namespace {

// Canvas coordinates of the button's centre, clear of the panels at the canvas's sides.
constexpr QPoint kGoneButtonCentre(420, 300);
// A device that reads nothing within this time was sent nothing.
constexpr int kGoneQuietMs = 1500;

// Canvas coordinates of the target's panel, clear of the overlay and the button.
constexpr QPoint kGoneTargetPanel(600, 120);

struct SerialGonePlan
{
    QRect button;        // canvas coordinates
    QPoint senderLamp;   // the target panel's sender picture, canvas coordinates
};

// Serial source on the link, its target with the command "IGN,1" and a button bound to it.
bool SaveSerialGoneProject(const QString& path, const QString& link, SerialGonePlan& plan)
{
    DocFixture f;
    if (!f.doc->OnNewDocument())
        return false;
    SerialSourceSettings settings;
    settings.devicePath = link;
    CDataSourceVL* sourceEntry = f.frame.ConnectCOMSource(settings);
    if (!sourceEntry)
        return false;
    CDataTargetVL* targetEntry = nullptr;
    for (CDataTargetVL* e : f.frame.m_dataTargetMgr.m_entries.Items<CDataTargetVL>())
        if (e->m_nKind == TARGET_COM)
            targetEntry = e;
    if (!targetEntry)
        return false;
    std::unique_ptr<CUDPTargetCommand> copy = f.frame.NewTargetCommand(targetEntry);
    copy->m_strName = QStringLiteral("ignite");
    copy->m_strText = QStringLiteral("IGN,1");
    copy->m_nEndChar = 13;
    CUDPTargetCommand* command = f.frame.AddTargetCommand(targetEntry, std::move(copy));
    if (!command)
        return false;

    CSystem& system = f.doc->System();
    CComponentFactory factory(f.frame, system, charttest::StandInView());
    auto* button = static_cast<COutputWindow*>(factory.AddComponent(
        kGoneButtonCentre.x(), kGoneButtonCentre.y(),
        COutputTemplate(OUTPUTWIN_BUTTON, QStringLiteral("Button"), COMPONENT_OUTPUT_WINDOW, 0)));
    if (!button)
        return false;
    button->m_nTargetId = targetEntry->Target()->id;
    button->m_nSendMode = SENDMODE_COMMAND;
    button->SetTargetCommand(command->id, command);
    plan.button = QRect(QPoint(button->m_rect.left, button->m_rect.top),
                        QPoint(button->m_rect.right - 1, button->m_rect.bottom - 1));
    auto* target = static_cast<CCOMTarget*>(targetEntry->Target());
    const RECT panel = target->m_rcPanel;
    target->m_rcPanel = RECT{kGoneTargetPanel.x(), kGoneTargetPanel.y(), kGoneTargetPanel.x() + panel.Width(),
                             kGoneTargetPanel.y() + panel.Height()};
    plan.senderLamp = target->LayoutPanel().senderImageAt;
    return f.doc->OnSaveDocument(path);
}

bool PlugInGone(const PtyPair& pty, const QString& link)
{
    QFile::remove(link);
    return QFile::link(pty.SlavePath(), link);
}

} // namespace

class TestSerialGone : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_display.Start(&error), qPrintable(error));
    }

    void buttonReachesTheDeviceThatCameBack()
    {
        ProgramWindow program(m_display);
        const QString link = program.WorkDir() + QStringLiteral("/ttyBench");
        PtyPair first;
        PtyPair second;
        QVERIFY(first.Open() && PlugInGone(first, link));
        const QString project = program.WorkDir() + QStringLiteral("/serialgone.bvxl");
        SerialGonePlan plan;
        QVERIFY(SaveSerialGoneProject(project, link, plan));
        const QString opened = program.Open(project);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(program.WaitLive(true), "not live after Run");

        const QPoint buttonAt = program.Canvas() + plan.button.center();
        // the target panel's sender picture: running while its port is open
        const QPoint lampAt = program.Canvas() + plan.senderLamp;
        const auto lampShows = [&](int image) {
            return WaitFor([&] { return PictureAt(m_display.Grab(), ListPicture(vx::IMAGES_16, image), lampAt); },
                           kStepDeadlineMs);
        };
        QVERIFY2(lampShows(CDataTargetBase::kImageSenderRunning), qPrintable(program.SaveScreen(QStringLiteral("running"))));
        QVERIFY(m_display.Click(buttonAt));
        QVERIFY(first.ReadFromMaster(kStepDeadlineMs).contains("IGN,1"));

        // the device goes away: a click sends nothing
        first.CloseMaster();
        first.CloseSlave();
        QFile::remove(link);
        QVERIFY2(lampShows(CDataTargetBase::kImageSenderIdle), qPrintable(program.SaveScreen(QStringLiteral("gone"))));
        QVERIFY(m_display.Click(buttonAt));

        // a new device under the same link; a pause and Run open the port again
        QVERIFY(second.Open() && PlugInGone(second, link));
        QCOMPARE(second.ReadFromMaster(kGoneQuietMs), QByteArray());
        QCOMPARE(program.ShowHomeCategory(), QString());
        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(program.WaitLive(false), "still live after the pause");
        QCOMPARE(program.ClickRibbon("id_button_startsim"), QString());
        QVERIFY2(program.WaitLive(true), "not live after Run");
        QVERIFY2(lampShows(CDataTargetBase::kImageSenderRunning), qPrintable(program.SaveScreen(QStringLiteral("back"))));
        QVERIFY(m_display.Click(buttonAt));
        const QByteArray sent = second.ReadFromMaster(kStepDeadlineMs);
        // once: the click made while the device was gone is not sent late
        QVERIFY2(sent.count("IGN,1") == 1, sent.constData());

        // the live click moves the ribbon to the command windows; Home is shown after that
        QVERIFY(program.WaitHomeHidden());
        QCOMPARE(program.ShowHomeCategory(), QString());
        QCOMPARE(program.ClickRibbon("id_button_exitlivelink"), QString());
        QCOMPARE(program.AnswerNoIfAskedAndWaitClosed(), QString());
    }

private:
    VirtualDisplay m_display;
};

QTEST_MAIN(TestSerialGone)
#include "tst_serialgone.moc"
