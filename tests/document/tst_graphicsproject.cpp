// A project holding every graphic kind and every output window kind opens,
// runs (a live press reaches the UDP target on loopback through the real sender
// thread) and saves back to the same bytes; a damaged graphics count never opens.

#include "FileTesting.h"
#include "LoopbackDevice.h"
#include "ProjectTesting.h"
#include "display/Graphic.h"
#include "display/GraphicButton.h"
#include "display/GraphicMgr.h"
#include "display/OutputWindow.h"
#include "display/SliderControl.h"
#include "document/ElementCommands.h"
#include "platform/TextFile.h"

#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cstring>

using namespace projecttest;

namespace {

// The id under which the target is registered and which every output window stores, so that
// opening the project can link each window to its target again.
constexpr qint32 kTargetId = 201;

// Appends a graphic straight to the manager's list, without the mouse or a command. The pointer it
// returns lets the caller set what differs by kind, such as the text or the picture. Only text
// graphics get the alignment pair 1, 1; the others get 0, 0.
CGraphic* AddGraphic(CSystem& system, qint32 kind, const RECT& rect)
{
    auto* g = new CGraphic;
    // Drawn from the list the graphic is about to join, so it differs from the ids already there.
    // It is random, so a test that needs it has to read it back.
    g->id = system.m_graphicMgr.m_graphics.GetUniqueRandomId();
    g->m_nKind = kind;
    g->m_strName = QStringLiteral("g%1").arg(kind);
    g->SetTextAlignment(kind == GRAPHIC_TEXT ? 1 : 0, kind == GRAPHIC_TEXT ? 1 : 0);
    g->SetStyle(rect, 0x336699, 0x000000, 2, false);
    system.m_graphicMgr.m_graphics.AddTail(g);
    return g;
}

// A slot bound as loading binds it: it sends its command and fills no value.
void SlotCommand(OutputCommandSlot& slot, qint32 commandId)
{
    slot.nCommandId = commandId;
    slot.nValueIndex = -1;
    slot.nAction = SLOT_COMMAND;
}

// One of every graphic kind, a tab background, and one of every output window kind
// bound to the UDP target aimed at the device.
void BuildDisplay(DocFixture& f, quint16 devicePort, const QString& png)
{
    // Fills the fixture's document in memory only; the caller saves it. The tests below rely on
    // the order and the counts built here: five graphics, one tab graphic and ten output windows.
    CSystem& system = f.doc->System();
    auto* target = new CUDPTarget;
    target->id = kTargetId;
    target->m_strName = QStringLiteral("Rig");
    target->m_strIPAddress = QStringLiteral("127.0.0.1");
    target->m_nPort = devicePort;
    AddCommands(*target, 1, 6);
    f.frame.m_udpManager.m_targets.AddTail(target);
    f.frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);

    AddGraphic(system, GRAPHIC_RECTANGLE, RECT{0, 0, 100, 50})->m_bPanelLook = true;
    AddGraphic(system, GRAPHIC_ELLIPSE, RECT{100, 0, 200, 50});
    AddGraphic(system, GRAPHIC_TEXT, RECT{0, 60, 200, 90})->m_strText = QStringLiteral("Pump room");
    // The rectangle starts empty and is set after the picture is loaded. The top depends on the
    // kind, so the two pictures do not overlap: kind 4 gives 10 + 40 * 4 = 170 and a bottom of
    // 186, which the reopening test expects.
    for (qint32 kind : {GRAPHIC_IMAGE, GRAPHIC_LIBRARY_IMAGE}) {
        CGraphic* picture = AddGraphic(system, kind, RECT{});
        QCOMPARE(picture->LoadImageFile(png, QStringLiteral("panel"), QStringLiteral("png")), 1);
        picture->SetBounds(RECT{300, 10 + 40 * kind, 332, 26 + 40 * kind});
    }
    // This graphic goes to the tab manager and not into the system's list, so it is not among the
    // five graphics counted after reopening.
    auto* background = new CGraphic;
    background->m_nKind = GRAPHIC_IMAGE;
    background->SetTextAlignment(0, 0);   // as loading derives it
    background->LoadImageFile(png, QStringLiteral("panel"), QStringLiteral("png"));
    background->RecreateGdiObjects();
    f.frame.m_displayTabMgr.AttachTabGraphic(background);

    // The position in this array is the window's index in the list. The test looks up 2 as the
    // button, 3 as the pad, 6 as the image button and 7 as the slider, so a new kind belongs at
    // the end. The four-way pad comes twice, the second time at index 9 to carry the big pad flag.
    const qint32 kinds[] = {OUTPUTWIN_NONE,   OUTPUTWIN_COMMAND,     OUTPUTWIN_BUTTON, OUTPUTWIN_FOURWAY,
                            OUTPUTWIN_BRIDGE, OUTPUTWIN_SWITCH,      OUTPUTWIN_IMAGEBUTTON, OUTPUTWIN_SLIDER,
                            OUTPUTWIN_DATAMARKER, OUTPUTWIN_FOURWAY};
    int i = 0;
    for (qint32 kind : kinds) {
        COutputWindow* w = system.AddOutputWindow(nullptr, 20 + 150 * i, 300, kind, 0, QStringLiteral("k%1").arg(kind));
        // Numbered by position, not by kind, so the two pads still get different names, w3 and w9.
        w->m_strName = QStringLiteral("w%1").arg(i);
        w->m_nTargetId = kTargetId;
        w->m_nSendMode = SENDMODE_COMMAND;
        if (kind == OUTPUTWIN_FOURWAY) {
            w->m_rect = RECT{w->m_rect.left, 300, w->m_rect.left + 128, 428};
            for (int direction = PAD_LEFT; direction <= PAD_DOWN; ++direction)
                SlotCommand(w->m_Slots[direction], direction);
            if (i == 9)
                w->m_nFlags |= OWF_BIGPAD;
        } else if (kind == OUTPUTWIN_SWITCH) {
            SlotCommand(w->m_Slots[0], 5);
            SlotCommand(w->m_Slots[1], 6);
            w->m_Slots[0].strCaption = QStringLiteral("OFF");
            w->m_Slots[1].strCaption = QStringLiteral("ON");
        } else {
            // Wraps round so that the ids stay within 1 to 6: window 2 gets command 3, window 6
            // gets command 1 again.
            w->m_nCommandId = 1 + i % 6;
        }
        // The image button's child is created here, while the slider's already exists once the
        // window is added. The pressed picture names a file that is never written, so the project
        // also has to carry a missing image through saving and reopening.
        if (kind == OUTPUTWIN_IMAGEBUTTON) {
            w->m_pImageButton = new CGraphicButton;
            w->m_pImageButton->LoadNormalImage(png, QStringLiteral("panel"), QStringLiteral("png"));
            w->m_pImageButton->LoadPressedImage(png + QStringLiteral(".gone"), QStringLiteral("gone"),
                                                QStringLiteral("png"));
        }
        if (kind == OUTPUTWIN_SLIDER)
            w->m_pSlider->SetValue(40.0);
        ++i;
    }
}

} // namespace

class TestGraphicsProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindOpensRunsAndSavesBack();
    void damagedCountsNeverOpen();
    void sizeBoxesHoldTheSideLimit_data();
    void sizeBoxesHoldTheSideLimit();
};

void TestGraphicsProject::everyKindOpensRunsAndSavesBack()
{
    QTemporaryDir dir;
    LoopbackDevice device;
    // Opened before the project is built, because the device's port is stored in the target.
    QVERIFY(device.Open());
    QImage picture(32, 16, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    const QString png = dir.filePath("panel.png");
    QVERIFY(picture.save(png));
    const QString path = dir.filePath("display.bvxl");
    {
        // This fixture ends with its block, so what is checked afterwards can only have come from
        // the saved file.
        DocFixture f;
        BuildDisplay(f, device.Port(), png);
        QVERIFY(f.doc->OnSaveDocument(path));
    }
    DocFixture g;
    QVERIFY(g.doc->OnOpenDocument(path));
    QCOMPARE(g.ui.Messages().size(), 0);
    CSystem& system = g.doc->System();
    QCOMPARE(system.m_graphicMgr.GetCount(), 5);
    QCOMPARE(system.m_listOutputWindows.GetCount(), 10);
    QCOMPARE(g.frame.m_displayTabMgr.m_tabGraphics.GetCount(), 1);
    QVERIFY(g.frame.m_displayTabMgr.m_tabs.FirstAs<CDisplayTab>()->m_pBackgroundGraphic);
    auto* kind4 = system.m_graphicMgr.m_graphics.AtAs<CGraphic>(4);
    QCOMPARE(kind4->m_nKind, qint32(GRAPHIC_LIBRARY_IMAGE));
    QVERIFY(!kind4->m_image.isNull());
    QCOMPARE(kind4->m_rect, (RECT{300, 170, 332, 186}));

    // re-linked: every window to its target, the commands by id, the children to their window
    auto* button = system.m_listOutputWindows.AtAs<COutputWindow>(2);
    auto* pad = system.m_listOutputWindows.AtAs<COutputWindow>(3);
    auto* slider = system.m_listOutputWindows.AtAs<COutputWindow>(7);
    auto* imageButton = system.m_listOutputWindows.AtAs<COutputWindow>(6);
    QVERIFY(button->m_pTarget && button->m_pCommand);
    QVERIFY(pad->m_Slots[PAD_RIGHT].pCommand);
    QCOMPARE(slider->m_pSlider->m_pOwner, slider);
    // The value was set through the slider child and is read here from the window that owns it.
    QCOMPARE(slider->m_dValue, 40.0);
    QVERIFY(!imageButton->m_pImageButton->m_normal.bMissing && imageButton->m_pImageButton->m_pressed.bMissing);

    // it runs: a live press reaches the device through the target's own sender thread
    button->LiveButtonDown(&system, button->m_rect.left + 5, button->m_rect.top + 5);
    // Taken while the button is still down, so it is the press that sent it and not the release.
    const QByteArray datagram = device.Receive();
    QVERIFY(datagram.startsWith(vx::ToLatin1(button->m_pCommand->m_strText)));
    QCOMPARE(datagram.size(), 509);
    button->LiveButtonUp();

    // Saved after the press and release, so the comparison also shows that running the display
    // changes nothing that is stored.
    QVERIFY(g.doc->OnSaveDocument(dir.filePath("again.bvxl")));
    const QByteArray again = FileBytes(dir.filePath("again.bvxl"));
    const QByteArray first = FileBytes(path);
    // Finds the first differing byte, so a failure reports its position. If the second file only
    // had extra bytes at its end, this count would still equal the first size; the size comparison
    // after it catches that.
    qsizetype differ = 0;
    while (differ < qMin(again.size(), first.size()) && again[differ] == first[differ])
        ++differ;
    QCOMPARE(differ, first.size());
    QCOMPARE(again.size(), first.size());
}

void TestGraphicsProject::sizeBoxesHoldTheSideLimit_data()
{
    QTest::addColumn<bool>("width");   // the width box, else the height box
    QTest::addColumn<int>("typed");
    QTest::addColumn<bool>("keepAspect");
    QTest::addColumn<QSize>("expected");   // from 200 x 100 at (100, 200)

    const int side = vx::kMaxPixelSide;
    QTest::newRow("width within the limit") << true << 500 << false << QSize(500, 100);
    QTest::newRow("width past the limit") << true << 100000 << false << QSize(side, 100);
    // Added to the left edge at 100, this width would pass the int range, so the limit has to
    // apply before the right edge is computed.
    QTest::newRow("largest width") << true << INT_MAX << false << QSize(side, 100);
    QTest::newRow("height past the limit") << false << 50000 << false << QSize(200, side);
    // The graphic starts at 2:1, so a width held at the limit brings the height to half of it.
    QTest::newRow("width kept in proportion") << true << INT_MAX << true << QSize(side, side / 2);
    // At 2:1 the width would be twice the height. Both sides end at the limit, so here the limit
    // wins over the proportion. The row needs a typed height no smaller than the limit.
    QTest::newRow("height kept in proportion") << false << 9000 << true << QSize(side, side);
}

// A graphic's size box took any number: a side beyond what a project reopens with
// (or past the int range, computing an edge) was saved as typed.
void TestGraphicsProject::sizeBoxesHoldTheSideLimit()
{
    QFETCH(bool, width);
    QFETCH(int, typed);
    QFETCH(bool, keepAspect);
    QFETCH(QSize, expected);
    // Resizing keeps the top left corner and moves only the right and bottom edges.
    const QRect placed(QPoint(100, 200), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath("sized.bvxl");
    {
        DocFixture f;
        f.frame.m_displayTabMgr.AddTab(CDisplayTabMgr::kDefaultTabRequest, QStringLiteral("Main View"), 0xFFFFFF);
        CSystem& system = f.doc->System();
        CGraphic* g = AddGraphic(system, GRAPHIC_RECTANGLE, RECT{100, 200, 300, 300});
        // The size functions are given the manager and no graphic, so the selection decides what
        // they resize.
        system.m_graphicMgr.Select(g, true, false, false);
        system.m_graphicMgr.m_bKeepAspect = keepAspect;
        QCOMPARE(width ? SetGraphicsWidth(system.m_graphicMgr, typed) : SetGraphicsHeight(system.m_graphicMgr, typed), 1);
        QCOMPARE(g->m_rect.ToQRect(), placed);
        QVERIFY(f.doc->OnSaveDocument(path));
    }
    DocFixture g;
    QVERIFY(g.doc->OnOpenDocument(path));
    QCOMPARE(g.ui.Messages().size(), 0);
    QCOMPARE(g.doc->System().m_graphicMgr.m_graphics.FirstAs<CGraphic>()->m_rect.ToQRect(), placed);
}

// Saves a good project, finds the graphics count in its bytes and overwrites only that count, so a
// refusal can be put down to the count alone.
void TestGraphicsProject::damagedCountsNeverOpen()
{
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath("panel.png");
    QVERIFY(picture.save(png));
    const QString path = dir.filePath("display.bvxl");
    {
        DocFixture f;
        // The port is only stored here; this test presses no button.
        BuildDisplay(f, 9, png);
        QVERIFY(f.doc->OnSaveDocument(path));
    }
    QByteArray bytes = FileBytes(path);
    // the graphic manager's count sits right before the first graphic's id
    const CGraphic* first = nullptr;
    {
        // Opened to learn the random id of the first graphic. The pointer leads into this
        // fixture's document and is valid only inside this block.
        DocFixture f;
        QVERIFY(f.doc->OnOpenDocument(path));
        first = f.doc->System().m_graphicMgr.m_graphics.FirstAs<CGraphic>();
        const QByteArray marker = QByteArray::fromRawData(reinterpret_cast<const char*>(&first->id), 4);
        // Must match the number of graphics BuildDisplay adds, or the search below finds nothing.
        const qint32 count = 5;
        // Count and id are searched for together, as eight bytes, since a small count alone could
        // match in many places. The match starts at the count, so the offset is where the damage
        // goes.
        const QByteArray countAndId = QByteArray(reinterpret_cast<const char*>(&count), 4) + marker;
        const qsizetype at = bytes.indexOf(countAndId);
        QVERIFY(at > 0);
        // A negative count, one far beyond what the file holds, and the largest 32-bit value.
        for (qint32 damaged : {-1, 1000000, 0x7FFFFFFF}) {
            QByteArray copy = bytes;
            std::memcpy(copy.data() + at, &damaged, 4);
            const QString damagedPath = dir.filePath("damaged.bvxl");
            QVERIFY(WriteFile(damagedPath, copy));
            DocFixture d;
            QVERIFY(!d.doc->OnOpenDocument(damagedPath));
            // A refused project must not leave graphics behind in the document either.
            QCOMPARE(d.doc->System().m_graphicMgr.GetCount(), 0);
        }
    }
}

QTEST_MAIN(TestGraphicsProject)
#include "tst_graphicsproject.moc"
