/*
 * Three modal dialogs edit a shape, a text and a picture choice through members that stand between
 * the controls and the caller's data. Constructors load those members, control signals update
 * them, and accept() reads the remaining boxes before closing with success. The shape and text
 * dialogs write to their graphic inside accept(), under the model lock. The image dialog holds no
 * graphic, so its results leave through the entry function at the end. Those entry functions copy
 * results out only after an accepted exec(), so a cancelled dialog leaves the caller's name and
 * picture untouched.
 */
#include "dialogs/display/GraphicDialogs.h"

#include "display/Graphic.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgGraphicProperties.h"
#include "ui_dlgGraphicText.h"
#include "ui_dlgImageProperties.h"

#include <QFileInfo>
#include <QPainter>

namespace {

// A colour button without the automatic choice: picking stores into the field.
void BindColour(QDialog* dialog, CColorButton* button, COLORREF& field, std::function<void()> after = {})
{
    // The field is shown before the signal is connected. The handler keeps a pointer to the field,
    // so the field must live as long as the dialog; the callers here pass members of the dialog
    // itself.
    button->SetColor(field);
    COLORREF* f = &field;
    QObject::connect(button, &CColorButton::colorChosen, dialog, [f, after](COLORREF colour) {
        *f = colour;
        // Calling an empty std::function throws, so the default needs this test. The store comes
        // first so that a redraw in `after` sees the new colour.
        if (after)
            after();
    });
}

bool IsExistingFile(const QString& path)
{
    // A directory fails this test as well as a missing path. The file's content is not examined.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

// ---------------------------------------------------------------- shapes

CdlgGraphicProperties::CdlgGraphicProperties(CGraphic* graphic, const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_pGraphic(graphic), m_ui(new Ui::dlgGraphicProperties)
{
    m_ui->setupUi(this);
    m_ui->c1001->setText(m_strName);
    bool gradient = false;
    if (m_pGraphic) {
        m_crFill = m_pGraphic->m_crFill;
        m_crLine = m_pGraphic->m_crLine;
        // The dialog holds the opposite of the graphic's flag: a stored vertical gradient gives
        // m_bHorizontal false, which checks c520. accept() inverts it back.
        m_bHorizontal = !m_pGraphic->m_bGradientVertical;
        gradient = m_pGraphic->m_bAutoGradient;
        // the box offers the widths OK applies; a wider stored one shows as the widest
        m_ui->c1177->setValue(qBound(0, int(m_pGraphic->m_nLineWidth), 10));
    }
    BindColour(this, m_ui->c1175, m_crFill);
    BindColour(this, m_ui->c1176, m_crLine);
    // An ellipse gets no gradient choice here: the box is shown off and disabled, and accept()
    // leaves the ellipse's gradient flags alone.
    const bool ellipse = m_pGraphic && m_pGraphic->m_nKind == GRAPHIC_ELLIPSE;
    m_ui->c1006->setChecked(gradient && !ellipse);
    m_ui->c1006->setEnabled(!ellipse);
    ShowDirection(gradient && !ellipse);
    connect(m_ui->c1006, &QCheckBox::clicked, this, [this](bool on) {
        // Switching the gradient on takes the direction from the graphic again, not the last radio
        // picked. With vertical stored, picking horizontal, then clearing and ticking the box,
        // brings vertical back.
        if (on)
            m_bHorizontal = m_pGraphic ? !m_pGraphic->m_bGradientVertical : false;
        ShowDirection(on);
    });
    connect(m_ui->c520, &QRadioButton::clicked, this, [this] {
        m_bHorizontal = false;
        ShowDirection(true);
    });
    connect(m_ui->c521, &QRadioButton::clicked, this, [this] {
        m_bHorizontal = true;
        ShowDirection(true);
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgGraphicProperties::~CdlgGraphicProperties()
{
    // The generated struct holds only pointers to the controls. The controls themselves are
    // children of the dialog and go with it.
    delete m_ui;
}

void CdlgGraphicProperties::ShowDirection(bool enabled)
{
    // Reads m_bHorizontal without changing it, so callers set the direction first, and it is
    // remembered while the gradient is off.
    m_ui->c520->setEnabled(enabled);
    m_ui->c521->setEnabled(enabled);
    m_ui->c520->setChecked(enabled && !m_bHorizontal);
    m_ui->c521->setChecked(enabled && m_bHorizontal);
}

void CdlgGraphicProperties::accept()
{
    if (m_pGraphic) {
        // The lock covers the whole group of writes and is released at the end of this block,
        // before the dialog closes.
        vx::ModelLocker lock(vx::ModelLock());
        m_pGraphic->SetFillColor(m_crFill);
        m_pGraphic->SetLineColor(m_crLine);
        if (m_pGraphic->m_nKind != GRAPHIC_ELLIPSE) {
            m_pGraphic->m_bAutoGradient = m_ui->c1006->isChecked();
            m_pGraphic->m_bGradientVertical = !m_bHorizontal;
        }
        const int width = m_ui->c1177->value();
        // A width that is refused leaves the stored width, the pen and the border flag as they
        // were. An accepted one is stored before the pen is recreated; 0 turns the border off and
        // 3 turns it on.
        if (PropertyChecks::IsAppliedLineWidth(width)) {
            m_pGraphic->m_nLineWidth = width;
            m_pGraphic->RecreatePenAndBrush();
            m_pGraphic->m_bShowBorder = width != 0;
        }
    }
    m_strName = m_ui->c1001->text();
    QDialog::accept();
}

// ---------------------------------------------------------------- text

CdlgGraphicText::CdlgGraphicText(CGraphic* graphic, const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_pGraphic(graphic), m_ui(new Ui::dlgGraphicText)
{
    m_ui->setupUi(this);
    // The label has exactly the size of the preview image, so the pixmap is shown unscaled.
    m_ui->c1182->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_ui->c1001->setText(m_strName);
    if (m_pGraphic) {
        m_strFace = m_pGraphic->m_strFontFace;
        m_bBold = m_pGraphic->m_bBold;
        m_bMultiLine = m_pGraphic->m_bMultiLine;
        m_crText = m_pGraphic->m_crText;
        m_strText = m_pGraphic->m_strText;
        m_nSize = m_pGraphic->m_nTextSize;
    }
    // The text is set before textChanged is connected, so loading it does not run the handler. The
    // first preview comes from Refresh() below.
    m_ui->c1174->setPlainText(m_strText);
    BindColour(this, m_ui->c1181, m_crText, [this] { DrawPreview(); });
    Refresh();
    connect(m_ui->c412, &QCheckBox::clicked, this, [this](bool on) {
        m_bBold = on;
        Refresh();
    });
    connect(m_ui->c1131, &QCheckBox::clicked, this, [this](bool on) {
        m_bMultiLine = on;
        Refresh();
    });
    connect(m_ui->c1174, &QPlainTextEdit::textChanged, this, [this] {
        m_strText = m_ui->c1174->toPlainText();
        DrawPreview();
    });
    connect(m_ui->c1179, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        m_strFace = font.family();
        Refresh();
    });
    // typed sizes outside 6..200 are not taken; the arrows step within them
    connect(m_ui->c410, &QSpinBox::valueChanged, this, [this](int size) {
        // The current size goes in as the second argument, to be kept when the new one is not
        // taken.
        m_nSize = PropertyChecks::TypedTextSize(QString::number(size), m_nSize);
        DrawPreview();
    });
    vx::ConnectHelp(m_ui->c1210, QStringLiteral("vl_help_component_text"));
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgGraphicText::~CdlgGraphicText()
{
    delete m_ui;
}

void CdlgGraphicText::Refresh()
{
    // setCurrentFont and setValue emit their change signals for changes made by code too. Without
    // the blockers the font handler would call Refresh() again from inside itself. The text box is
    // left out on purpose of this method: rewriting it would move the cursor while the user types.
    const QSignalBlocker a(m_ui->c412), b(m_ui->c1131), c(m_ui->c1179), d(m_ui->c410);
    m_ui->c412->setChecked(m_bBold);
    m_ui->c1131->setChecked(m_bMultiLine);
    m_ui->c1179->setCurrentFont(QFont(m_strFace));
    m_ui->c410->setValue(m_nSize);
    m_ui->c1181->SetColor(m_crText);
    DrawPreview();
}

void CdlgGraphicText::DrawPreview()
{
    m_preview = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    m_preview.fill(Qt::white);
    QPainter p(&m_preview);
    QFont font(m_strFace);
    // Qt accepts only pixel sizes above zero, so a stored size of 0 is drawn as 1.
    font.setPixelSize(qMax(1, m_nSize));
    if (m_bBold)
        font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(vx::ToQColor(m_crText));
    // The rectangle reaches 4 pixels past the image on each side, from -4 to 304 across and -4 to
    // 64 down, so the centre stays at 150, 30. Only the first 20 characters are drawn, and on one
    // line even when multi-line is on.
    p.drawText(QRect(-4, -4, kPreviewWidth + 8, kPreviewHeight + 8), Qt::AlignCenter | Qt::TextSingleLine,
               m_strText.left(20));
    // Painting must end before the image is read for the pixmap.
    p.end();
    m_ui->c1182->setPixmap(QPixmap::fromImage(m_preview));
}

void CdlgGraphicText::accept()
{
    if (m_pGraphic) {
        vx::ModelLocker lock(vx::ModelLock());
        m_pGraphic->m_strText = m_ui->c1174->toPlainText();
        m_pGraphic->m_bBold = m_bBold;
        m_pGraphic->SetFontName(m_strFace);
        m_pGraphic->m_bMultiLine = m_bMultiLine;
        m_pGraphic->m_crText = m_crText;
        m_pGraphic->SetFontSize(m_nSize);
        // The font is created last, once the face, weight and size have all been handed to the
        // graphic.
        m_pGraphic->CreateTextFont();
    }
    m_strName = m_ui->c1001->text();
    QDialog::accept();
}

// ---------------------------------------------------------------- image

CdlgImageProperties::CdlgImageProperties(const QString& path, const QString& title, const QString& extension,
                                         const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_strPath(path), m_strTitle(title), m_strExtension(extension),
      m_ui(new Ui::dlgImageProperties)
{
    m_ui->setupUi(this);
    // On opening, OK needs a file that exists. While the user types, only the path's length is
    // tested, and the file itself is looked up in accept().
    m_ui->c1->setEnabled(IsExistingFile(m_strPath));
    m_ui->c1001->setText(m_strName);
    m_ui->c1153->setText(m_strPath);
    connect(m_ui->c1153, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_ui->c1->setEnabled(PropertyChecks::IsImagePathLongEnough(text)); });
    connect(m_ui->c1154, &QPushButton::clicked, this, [this] {
        const QString path = vx::Ui().GetOpenFileName(
            QString(), QStringLiteral("*.*"),
            QStringLiteral("All Picture Files(*.png, *.bmp,*.jpeg,*.jpg,*.gif,*.tiff) (*.png *.bmp *.jpeg *.jpg *.gif "
                           "*.tiff);;All Files (*)"));
        // An empty path or one that names no file leaves the earlier choice and the OK button as
        // they were.
        if (!IsExistingFile(path))
            return;
        m_strPath = path;
        PropertyChecks::SplitImagePath(path, m_strTitle, m_strExtension);
        m_ui->c1153->setText(path);
        // setText does not emit textEdited, so the handler above does not run and OK has to be
        // enabled here.
        m_ui->c1->setEnabled(true);
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgImageProperties::~CdlgImageProperties()
{
    delete m_ui;
}

void CdlgImageProperties::accept()
{
    const QString path = m_ui->c1153->text();
    // Returning without QDialog::accept() keeps the dialog open with its members unchanged. OK
    // stays disabled until the path is edited to a sufficient length or a file is browsed for.
    if (!IsExistingFile(path)) {
        m_ui->c1->setEnabled(false);
        vx::MessageBox(QStringLiteral("The filename you have provided cannot be located, or is not a valid image "
                                      "file: %1.\n\nPlease try again, or click the Browse button to find the file "
                                      "you are looking for.")
                           .arg(path),
                       vx::MB_OK | vx::MB_ICONWARNING);
        return;
    }
    m_strName = m_ui->c1001->text();
    // what was typed decides the picture, not what Browse... chose before
    m_strPath = path;
    PropertyChecks::SplitImagePath(path, m_strTitle, m_strExtension);
    QDialog::accept();
}

// ---------------------------------------------------------------- entries

bool EditGraphicProperties(QWidget* parent, CMainFrameCore&, CGraphic& graphic, QString& name)
{
    CdlgGraphicProperties dialog(&graphic, name, parent);
    // By the time exec() returns Accepted, accept() has already written the graphic; only the name
    // is left to hand back.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.m_strName;
    return true;
}

bool EditGraphicTextProperties(QWidget* parent, CMainFrameCore&, CGraphic& graphic, QString& name)
{
    // The graphic goes in by pointer and is updated by the dialog itself, while the name is a copy
    // that returns below.
    CdlgGraphicText dialog(&graphic, name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.m_strName;
    return true;
}

bool EditImageProperties(QWidget* parent, CMainFrameCore&, CGraphic&, PictureChoice& picture, QString& name)
{
    // picture.name is the file's title, while `name` is the graphic's own name; the two travel
    // separately. The graphic is not touched here.
    CdlgImageProperties dialog(picture.path, picture.name, picture.extension, name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    picture.path = dialog.m_strPath;
    picture.name = dialog.m_strTitle;
    picture.extension = dialog.m_strExtension;
    // This holds because accept() succeeds only after finding the file.
    picture.exists = true;
    name = dialog.m_strName;
    return true;
}
