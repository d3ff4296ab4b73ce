// The main window at 1,100 x 700 (a small laptop screen): shrinking the shown
// window lays the canvas and its status overlay out again at the view's new
// width, the panes keep their controls apart (they scroll), and no text of the
// overlay runs out of its box or over another text or a lamp.

#include "PrivatePaths.h"
#include "WorkspaceTesting.h"
#include "canvas/StatusOverlay.h"

#include <QDockWidget>
#include <QtTest>

class TestSmallWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { UsePrivatePaths(); }
    void shrinkingLaysTheOverlayOutAgain();
};

void TestSmallWindow::shrinkingLaysTheOverlayOutAgain()
{
    WorkspaceRig rig;
    rig.frame.resize(1400, 900);
    rig.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.frame));
    CbvxlinkView* view = rig.frame.View();
    QTRY_COMPARE(view->Overlay().Rect().right, view->width());
    const int wide = view->width();

    // the panes scroll rather than hold the window taller than the screen
    rig.frame.resize(1100, 700);
    QTRY_COMPARE(rig.frame.size(), QSize(1100, 700));
    for (QDockWidget* pane : rig.frame.findChildren<QDockWidget*>())
        if (pane->isVisible())
            QVERIFY2(pane->height() >= pane->minimumSizeHint().height(), qPrintable(pane->windowTitle()));
    QTRY_VERIFY(view->width() < wide);
    QTRY_COMPARE(view->Overlay().Rect().right, view->width());
    QCOMPARE(view->Display().m_rcCanvas.right, view->width());
    QCOMPARE(view->Display().m_rcCanvas.bottom, view->height());
    // the output pane gave way for the canvas
    QTRY_VERIFY(view->height() >= 700 / 2);

    const CStatusOverlay& overlay = view->Overlay();
    const QList<CStatusOverlay::TextAt>& texts = overlay.RenderedBoxes();
    QVERIFY(!texts.isEmpty());
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(texts[i].ink.left() >= texts[i].box.left() && texts[i].ink.right() <= texts[i].box.right(),
                 qPrintable(texts[i].text));
        for (int j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!texts[i].ink.intersects(texts[j].ink), qPrintable(texts[i].text + " / " + texts[j].text));
        for (const CStatusOverlay::LampAt& lamp : overlay.RenderedLamps())
            QVERIFY2(!texts[i].ink.intersects(QRect(lamp.x, lamp.y, 16, 16)), qPrintable(texts[i].text));
    }
}

QTEST_MAIN(TestSmallWindow)
#include "tst_smallwindow.moc"
