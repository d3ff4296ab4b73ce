// A project whose picture graphics lie beside it, copied to another folder under a
// new name and the old folder removed: the program opened on the copy shows each
// picture (a PNG and a BMP) where its graphic stands, not the missing-file notice.

#include "ProgramWindow.h"
#include "ProjectTesting.h"
#include "ScreenChecks.h"
#include "display/Graphic.h"
#include "display/GraphicMgr.h"
#include "model/System.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace xkit;

namespace {

struct MovedPicture
{
    const char* file;
    const char* format;
    QRgb colour;
    QRect place;   // canvas coordinates, the picture's own size
};

// Clear of the source and target panels at the canvas's top-left corner.
const MovedPicture kMovedPictures[] = {
    {"valve.png", "PNG", qRgb(220, 30, 30), QRect(320, 260, 100, 70)},
    {"pump.bmp", "BMP", qRgb(30, 60, 210), QRect(470, 260, 90, 80)},
};

// The project with its pictures beside it, saved in the folder; empty, or what went wrong.
QString SaveProjectWithPictures(const QString& folder)
{
    DocFixture f;
    if (!f.doc->OnNewDocument())
        return QStringLiteral("no new project");
    CSystem& system = f.doc->System();
    for (const MovedPicture& m : kMovedPictures) {
        QImage picture(m.place.size(), QImage::Format_RGB32);
        picture.fill(m.colour);
        const QString file = QDir(folder).filePath(QString::fromLatin1(m.file));
        if (!picture.save(file, m.format))
            return QStringLiteral("could not write %1").arg(file);
        auto* g = new CGraphic;
        g->id = system.m_graphicMgr.m_graphics.GetUniqueRandomId();
        g->m_nKind = GRAPHIC_IMAGE;
        g->SetTextAlignment(0, 0);
        g->SetStyle(RECT{}, 0x000000, 0x000000, 1, false);
        const QFileInfo info(file);
        if (g->LoadImageFile(file, info.completeBaseName(), info.suffix()) != 1)
            return QStringLiteral("the graphic did not load %1").arg(file);
        g->SetBounds(RECT{m.place.left(), m.place.top(), m.place.left() + m.place.width(),
                          m.place.top() + m.place.height()});
        system.m_graphicMgr.m_graphics.AddTail(g);
    }
    if (!f.doc->OnSaveDocument(QDir(folder).filePath(QStringLiteral("plant.bvxl"))))
        return QStringLiteral("the project was not saved");
    return QString();
}

} // namespace

class TestMovedPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void picturesFollowTheMovedProject();

private:
    VirtualDisplay m_display;
    std::unique_ptr<ProgramWindow> m_program;
};

void TestMovedPictures::initTestCase()
{
    QString error;
    QVERIFY2(m_display.Start(&error), qPrintable(error));
}

void TestMovedPictures::picturesFollowTheMovedProject()
{
    m_program = std::make_unique<ProgramWindow>(m_display);
    // the copy lies in a folder of its own below the program's working folder, so the
    // look-up in the current folder cannot be what finds the pictures
    const QString moved = QDir(m_program->WorkDir()).filePath(QStringLiteral("plant copy"));
    QVERIFY(QDir().mkpath(moved));
    {
        QTemporaryDir original;
        QVERIFY(original.isValid());
        const QString saved = SaveProjectWithPictures(original.path());
        QVERIFY2(saved.isEmpty(), qPrintable(saved));
        QVERIFY(QFile::copy(QDir(original.path()).filePath("plant.bvxl"), QDir(moved).filePath("plant copy.bvxl")));
        for (const MovedPicture& m : kMovedPictures)
            QVERIFY(QFile::copy(QDir(original.path()).filePath(QString::fromLatin1(m.file)),
                                QDir(moved).filePath(QString::fromLatin1(m.file))));
    }   // the old folder is gone

    const QString error = m_program->Open(QDir(moved).filePath(QStringLiteral("plant copy.bvxl")));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QPoint canvas = m_program->Canvas();
    // the centre and a point near each corner of every picture show its colour
    QString wrong;
    const bool shown = WaitFor(
        [&] {
            const QImage screen = m_display.Grab();
            wrong.clear();
            for (const MovedPicture& m : kMovedPictures) {
                const QRect r = m.place.translated(canvas).adjusted(6, 6, -6, -6);
                for (const QPoint& p : {r.center(), r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                    if (wrong.isEmpty() && !ColourNear(screen, p, m.colour, 8))
                        wrong = QStringLiteral("%1: %2").arg(QString::fromLatin1(m.file), Describe(screen, p));
            }
            return wrong.isEmpty();
        },
        kStepDeadlineMs);
    if (!shown)
        m_program->SaveScreen(QStringLiteral("moved-pictures"));
    QVERIFY2(shown, qPrintable(wrong));
    QVERIFY(m_display.RequestClose(m_display.FindWindow(m_program->App().Pid(), QStringLiteral(" - Varnhold Vistrel"))));
    QCOMPARE(m_program->AnswerNoIfAskedAndWaitClosed(), QString());
}

QTEST_MAIN(TestMovedPictures)
#include "tst_movedpictures.moc"
