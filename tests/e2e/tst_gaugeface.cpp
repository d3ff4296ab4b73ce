// A dial's face chosen from the ribbon with the real mouse: a click on a bordered
// dial of the example brings "Sensor Data Windows" forward with the dial's face on
// the "Circle Gauge Background" button; a click there opens the gallery, a click on
// another face in it changes the drawn dial: points of the face, off the needle and
// the tick numbers, show the new face's colours where they showed the old one's.

#include "ProjectTesting.h"
#include "ProgramWindow.h"
#include "ScreenChecks.h"
#include "display/UDPGauge.h"
#include "drawing/ImageLists.h"
#include "model/System.h"
#include "workspace/InputWindowCommands.h"
#include "workspace/RibbonControls.h"

#include <QTest>
#include <cmath>

using namespace xkit;

namespace {

constexpr int kGaugeFaceCell = 128;
constexpr int kGaugeFaceRadius = 22;   // inside the tick numbers, off the value text
constexpr int kGaugeFaceButtonIcon = 32;

struct FacedDial
{
    QPoint centre;   // canvas coordinates
    QPoint body;     // a point to click, on the dial and on no other element
    int face = -1;
};

// The first bordered dial on the first tab whose body no other input window covers.
bool FindBorderedDial(const QString& path, FacedDial& out)
{
    DocFixture f;
    if (!f.doc->OnOpenDocument(path))
        return false;
    const auto windows = f.doc->System().m_listInputWindows.Items<CUDPGauge>();
    for (CUDPGauge* w : windows) {
        if (w->m_nKind != INPUTWIN_CIRCULAR || w->m_nFaceStyle != 0 || w->m_nTabId != 0)
            continue;
        const QPoint body(w->m_ptCentre.x, w->m_ptCentre.y - 40);   // on the face, above the value
        bool covered = false;
        for (CUDPGauge* other : windows)
            covered |= other != w && other->m_nTabId == 0 && other->m_rcWindow.PtInRect(body.x(), body.y());
        if (covered)
            continue;
        out = {QPoint(w->m_ptCentre.x, w->m_ptCentre.y), body, w->m_nFaceImage};
        return true;
    }
    return false;
}

// Of eight points around the dial's centre (upper half, and the sides), how many the
// screen shows as the face's picture has them.
int FacePointsShown(const QImage& screen, QPoint centre, const QImage& face)
{
    int shown = 0;
    for (int k = 0; k < 8; ++k) {
        const double a = M_PI + k * M_PI / 7;
        const QPoint d(qRound(kGaugeFaceRadius * std::cos(a)), qRound(kGaugeFaceRadius * std::sin(a)));
        const QColor want = face.pixelColor(QPoint(kGaugeFaceCell / 2, kGaugeFaceCell / 2) + d);
        const QColor got = screen.pixelColor(centre + d);
        shown += qAbs(want.red() - got.red()) <= 16 && qAbs(want.green() - got.green()) <= 16
                 && qAbs(want.blue() - got.blue()) <= 16;
    }
    return shown;
}

// A face that tells apart from `face` at the points looked at: dark for a light one.
int OtherFace(int face)
{
    const QList<QImage>& faces = vx::ImageList(vx::IMAGES_FACES_BORDERED);
    for (int i = 0; i < faces.size(); ++i)
        if (i != face && vx::IsDarkDialFace(true, i) != vx::IsDarkDialFace(true, face))
            return i;
    return -1;
}

} // namespace

class TestGaugeFace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void faceChosenInTheRibbonIsDrawn();

private:
    VirtualDisplay m_display;
};

void TestGaugeFace::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

void TestGaugeFace::faceChosenInTheRibbonIsDrawn()
{
    ProgramWindow program(m_display);
    const QString project = CopyExample(program.WorkDir());
    QVERIFY(!project.isEmpty());
    FacedDial dial;
    QVERIFY2(FindBorderedDial(project, dial), "the example has no bordered dial on its first tab");
    const int chosen = OtherFace(dial.face);
    QVERIFY(chosen >= 0);
    const QImage oldFace = vx::ImageList(vx::IMAGES_FACES_BORDERED).at(dial.face);
    const QImage newFace = vx::ImageList(vx::IMAGES_FACES_BORDERED).at(chosen);
    const QString opened = program.Open(project);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    const QPoint centre = program.Canvas() + dial.centre;
    QVERIFY2(FacePointsShown(m_display.Grab(), centre, oldFace) >= 6,
             qPrintable(program.SaveScreen(QStringLiteral("gaugeface-before"))));

    QVERIFY(m_display.Click(program.Canvas() + dial.body));
    QVERIFY2(program.WaitHomeHidden(), "the click on the dial brought no category forward");
    // the gallery's button shows the dial's face
    const QRect ribbon(program.WindowRect().topLeft(), QPoint(program.WindowRect().right(), program.View().top()));
    const QImage button = CircleFacePictures(true, kGaugeFaceButtonIcon).at(dial.face);
    QPoint buttonAt;
    QVERIFY2(WaitFor([&] { return !(buttonAt = FindPicture(m_display.Grab(), button, ribbon)).isNull(); },
                     kStepDeadlineMs),
             qPrintable(program.SaveScreen(QStringLiteral("gaugeface-button"))));
    QVERIFY(m_display.Click(buttonAt + QPoint(kGaugeFaceButtonIcon / 2, kGaugeFaceButtonIcon / 2)));
    // the gallery opens below the button, with the faces at their item size
    const QImage item = CircleFacePictures(true, CRibbonGallery::kItemSize).at(chosen);
    const QRect below(QPoint(program.WindowRect().left(), buttonAt.y()), program.WindowRect().bottomRight());
    QPoint itemAt;
    QVERIFY2(WaitFor([&] { return !(itemAt = FindPicture(m_display.Grab(), item, below)).isNull(); }, kStepDeadlineMs),
             qPrintable(program.SaveScreen(QStringLiteral("gaugeface-gallery"))));
    QVERIFY(m_display.Click(itemAt + QPoint(CRibbonGallery::kItemSize / 2, CRibbonGallery::kItemSize / 2)));

    QVERIFY2(WaitFor([&] { return FacePointsShown(m_display.Grab(), centre, newFace) >= 6; }, kStepDeadlineMs),
             qPrintable(program.SaveScreen(QStringLiteral("gaugeface-after"))));
    // the button shows the new face too
    const QImage newButton = CircleFacePictures(true, kGaugeFaceButtonIcon).at(chosen);
    QVERIFY(WaitFor([&] { return PictureAt(m_display.Grab(), newButton, buttonAt); }, kStepDeadlineMs));

    const unsigned long main = m_display.FindWindow(program.App().Pid(), QStringLiteral(" - Varnhold Vistrel"));
    QVERIFY(m_display.RequestClose(main));
    QCOMPARE(program.AnswerNoAndWaitClosed(), QString());
}

QTEST_MAIN(TestGaugeFace)
#include "tst_gaugeface.moc"
