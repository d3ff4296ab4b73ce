// The graphic property dialogs driven through their controls: OK writes the
// graphic, Cancel leaves its record bytes; the outline width, text size and image
// path rules.

#include "ArchiveTesting.h"
#include "ScriptedUi.h"
#include "WidgetTesting.h"
#include "display/Graphic.h"
#include "dialogs/display/dlgGraphicProperties.h"
#include "dialogs/display/PropertyDialogs.h"
#include "document/MainFrameCore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the graphic known starting values that differ from what the tests enter, so a field the
// dialog failed to write, or wrote on Cancel, shows up in the comparisons. The rectangle is 100
// wide and 50 high with its corner at 30, 40.
void MakeGraphic(CGraphic& g, qint32 kind)
{
    g.m_nKind = kind;
    g.m_strName = QStringLiteral("old");
    g.SetStyle(RECT{30, 40, 130, 90}, vx::Rgb(1, 2, 3), vx::Rgb(4, 5, 6), 3, false);
    g.m_bAutoGradient = true;
    // Starts vertical so that shapeWidths can see the click on c521 turn it off.
    g.m_bGradientVertical = true;
    g.m_strText = QStringLiteral("Hello");
    g.m_nTextSize = 12;
}

// The graphic's dialog as the canvas opens it; an image's picture is loaded at the
// old corner on OK.
bool Edit(CGraphic& g)
{
    CMainFrameCore core;
    QString name = g.m_strName;
    bool ok = false;
    // Text and image graphics have dialogs of their own; the other kinds, such as the rectangle
    // and the ellipse, share the default one.
    switch (g.m_nKind) {
    case GRAPHIC_TEXT: ok = EditGraphicTextProperties(nullptr, core, g, name); break;
    case GRAPHIC_IMAGE: {
        // The dialog works on this separate choice, so the graphic's own path, title and extension
        // stay as they were until LoadImageFile runs after OK.
        PictureChoice picture{g.m_strImagePath, g.m_strImageName, g.m_strImageExt, false};
        if ((ok = EditImageProperties(nullptr, core, g, picture, name))) {
            // The corner has to be read before the load, because the rectangle is then rebuilt
            // from the size the load left. A picture of 20 by 10 at 30, 40 ends as 30, 40, 50, 50.
            const qint32 left = g.m_rect.left, top = g.m_rect.top;
            g.LoadImageFile(picture.path, picture.name, picture.extension);
            // An image must not end up nameless, so a cleared name falls back to a fixed one.
            if (name.isEmpty())
                name = QStringLiteral("imgfile");
            g.m_rect = RECT{left, top, left + g.m_rect.right - g.m_rect.left, top + g.m_rect.bottom - g.m_rect.top};
        }
        break;
    }
    default: ok = EditGraphicProperties(nullptr, core, g, name); break;
    }
    // The name was edited in a local copy; writing it back on OK alone keeps m_strName unchanged
    // after Cancel.
    if (ok)
        g.m_strName = name;
    return ok;
}

void GraphicDialogsType(QWidget& dialog, const char* name, const QString& text)
{
    FindControl<QLineEdit>(dialog, name)->setText(text);
}

} // namespace

class TestGraphicDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cancelLeavesTheGraphic_data();
    void cancelLeavesTheGraphic();
    void shapeWidths_data();
    void shapeWidths();
    void ellipseHasNoGradient();
    void textSizes();
    void imagePaths();
};

void TestGraphicDialogs::cancelLeavesTheGraphic_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("rectangle") << int(GRAPHIC_RECTANGLE);
    QTest::newRow("text") << int(GRAPHIC_TEXT);
    QTest::newRow("image") << int(GRAPHIC_IMAGE);
}

void TestGraphicDialogs::cancelLeavesTheGraphic()
{
    QFETCH(int, kind);
    CGraphic g;
    MakeGraphic(g, kind);
    // Comparing the stored bytes covers whatever the record holds without naming its fields one at
    // a time.
    const QByteArray before = StoreRecord(g);
    // The handler is set up before Edit is called, since Edit does not return until the modal
    // dialog has been closed.
    WhenModalShows<QDialog>([](QDialog& d) {
        GraphicDialogsType(d, "c1001", QStringLiteral("new"));
        // The three dialogs do not share these controls, so each one is looked up and skipped when
        // absent. The name field and the Cancel button are expected in all of them.
        if (auto* width = d.findChild<QSpinBox*>(QStringLiteral("c1177")))
            width->setValue(0);
        if (auto* size = d.findChild<QSpinBox*>(QStringLiteral("c410")))
            size->setValue(48);
        if (auto* bold = d.findChild<QCheckBox*>(QStringLiteral("c412")))
            bold->click();
        if (auto* text = d.findChild<QPlainTextEdit*>(QStringLiteral("c1174")))
            text->setPlainText(QStringLiteral("Other"));
        ClickControl(d, "c2");
    });
    QVERIFY(!Edit(g));
    QCOMPARE(StoreRecord(g), before);
}

void TestGraphicDialogs::shapeWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("outline");
    // A width of 0 also clears m_bShowBorder; it is not just stored as a thin line.
    QTest::newRow("none removes the outline") << 0 << 0 << false;
    QTest::newRow("ten") << 10 << 10 << true;
    // QSpinBox::setValue clamps to the control's range, so 15 becomes 10 before OK reads it.
    QTest::newRow("wider is not offered") << 15 << 10 << true;
}

void TestGraphicDialogs::shapeWidths()
{
    QFETCH(int, width);
    QFETCH(int, stored);
    QFETCH(bool, outline);
    CGraphic g;
    MakeGraphic(g, GRAPHIC_RECTANGLE);
    WhenModalShows<QDialog>([&](QDialog& d) {
        FindControl<QSpinBox>(d, "c1177")->setValue(width);
        GraphicDialogsType(d, "c1001", QStringLiteral("box"));
        ClickControl(d, "c521");
        // OK comes last because it closes the dialog; the edits before it are what gets written.
        ClickControl(d, "c1");
    });
    QVERIFY(Edit(g));
    QCOMPARE(g.m_nLineWidth, stored);
    QCOMPARE(g.m_bShowBorder, outline);
    // The pen has to follow the stored width, otherwise the record and the drawing would disagree.
    QCOMPARE(g.m_pen.width(), stored);
    QCOMPARE(g.m_strName, QStringLiteral("box"));
    QVERIFY(!g.m_bGradientVertical);
    QCOMPARE(g.m_crFill, vx::Rgb(1, 2, 3));
}

void TestGraphicDialogs::ellipseHasNoGradient()
{
    CGraphic g;
    MakeGraphic(g, GRAPHIC_ELLIPSE);
    // Built directly and never shown, so the controls must already be disabled when the
    // constructor returns. The gradient flags are on in this graphic, so it is the ellipse kind
    // that disables them.
    CdlgGraphicProperties dialog(&g, g.m_strName);
    QVERIFY(!FindControl<QCheckBox>(dialog, "c1006")->isEnabled());
    QVERIFY(!FindControl<QRadioButton>(dialog, "c520")->isEnabled());
    QVERIFY(!FindControl<QRadioButton>(dialog, "c521")->isEnabled());
}

void TestGraphicDialogs::textSizes()
{
    CGraphic g;
    MakeGraphic(g, GRAPHIC_TEXT);
    WhenModalShows<QDialog>([](QDialog& d) {
        auto* size = FindControl<QSpinBox>(d, "c410");
        // sizes outside 6..200 cannot be entered; 48 is taken
        QCOMPARE(size->minimum(), 6);
        QCOMPARE(size->maximum(), 200);
        QCOMPARE(size->value(), 12);
        size->setValue(48);
        ClickControl(d, "c412");
        FindControl<QPlainTextEdit>(d, "c1174")->setPlainText(QStringLiteral("Big"));
        GraphicDialogsType(d, "c1001", QStringLiteral("label"));
        ClickControl(d, "c1");
    });
    QVERIFY(Edit(g));
    QCOMPARE(g.m_nTextSize, 48);
    QVERIFY(g.m_bBold);
    QCOMPARE(g.m_strText, QStringLiteral("Big"));
    QCOMPARE(g.m_strName, QStringLiteral("label"));
    // The font has to be made again from the new size and not just the number stored.
    QCOMPARE(g.m_font.pixelSize(), 48);
}

void TestGraphicDialogs::imagePaths()
{
    ScriptedUi ui;
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("dial.bmp"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    const QString missing = dir.filePath(QStringLiteral("gone.bmp"));

    CGraphic g;
    MakeGraphic(g, GRAPHIC_IMAGE);
    // The flags start at the values that fail the checks below, so a handler that never ran cannot
    // pass for a correct dialog.
    bool shortOk = true, missingOk = true, stayedOpen = false;
    WhenModalShows<QDialog>([&](QDialog& d) {
        auto* ok = FindControl<QPushButton>(d, "c1");
        auto* path = FindControl<QLineEdit>(d, "c1153");
        path->clear();
        // Typed key by key, which emits textEdited as a user's input does; setText would not. The
        // field is cleared first because typing adds to what is there.
        QTest::keyClicks(path, QStringLiteral("a.bmp"));
        shortOk = ok->isEnabled();
        path->clear();
        QTest::keyClicks(path, missing);
        // A path to a file that does not exist gets past the enabled button but is refused on the
        // click: one message naming the path, OK disabled and the dialog left open.
        ok->click();
        missingOk = ok->isEnabled();
        stayedOpen = d.isVisible();
        path->clear();
        // Typing a new path has to enable OK again, since a click on a disabled button does
        // nothing and the dialog would stay open.
        QTest::keyClicks(path, picture);
        GraphicDialogsType(d, "c1001", QString());
        ok->click();
    });
    QVERIFY(Edit(g));
    QVERIFY(!shortOk);
    QVERIFY(!missingOk);
    QVERIFY(stayedOpen);
    // One message, from the missing file; the short path just disabled the button.
    QCOMPARE(ui.Messages().size(), 1);
    QVERIFY(ui.Messages().first().text.contains(missing));
    // the typed path decides title and extension; the picture sits at the old corner
    QCOMPARE(g.m_strImagePath, picture);
    QCOMPARE(g.m_strImageName, QStringLiteral("dial"));
    QCOMPARE(g.m_strImageExt, QStringLiteral("bmp"));
    QCOMPARE(g.m_strName, QStringLiteral("imgfile"));
    QCOMPARE(g.m_rect, (RECT{30, 40, 50, 50}));
}

QTEST_MAIN(TestGraphicDialogs)
#include "tst_graphicdialogs.moc"
