/*
 * Edits a display tab's name, background colour and picture, holding the colour and picture in
 * members until OK. UpdateControls ties the OK button to the picture: it runs on each change of
 * the path text and of the picture switch. Browse and accept both take a path through
 * TakeImagePath, so path, title and extension change together. accept checks the file once more
 * before it writes the name and colour into the tab.
 */
#include "dialogs/model/dlgTabProperties.h"

#include "display/Graphic.h"
#include "model/DisplayTab.h"
#include "platform/UiServices.h"

#include "ui_dlgTabProperties.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace {

// A folder or an empty text does not count; only the existence of the file is tested, not whether
// it holds a picture.
bool IsFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CdlgTabProperties::CdlgTabProperties(CDisplayTab& tab, const CGraphic* background, QWidget* parent)
    : QDialog(parent), m_tab(tab), m_crChosen(tab.m_crBackground), m_ui(new Ui::dlgTabProperties)
{
    m_ui->setupUi(this);
    if (background) {
        m_bUseImage = true;
        m_strImagePath = background->m_strImagePath;
        m_strImageTitle = background->m_strImageName;
        m_strImageExt = background->m_strImageExt;
        m_ui->c1153->setText(m_strImagePath);
    }
    m_ui->c1183->setChecked(m_bUseImage);
    // Run by hand, since the signals are connected further down and the text set above has
    // triggered nothing.
    UpdateControls();
    SetChosenColor(tab.m_crBackground);
    m_ui->c1001->setText(tab.m_strName);
    m_ui->c1001->selectAll();
    m_ui->c1001->setFocus();

    connect(m_ui->c1183, &QCheckBox::clicked, this, [this](bool on) {
        m_bUseImage = on;
        UpdateControls();
    });
    connect(m_ui->c1153, &QLineEdit::textChanged, this, &CdlgTabProperties::UpdateControls);
    connect(m_ui->c1154, &QPushButton::clicked, this, &CdlgTabProperties::Browse);
    connect(m_ui->c408, &QPushButton::clicked, this, [this] {
        const QColor colour = QColorDialog::getColor(vx::ToQColor(m_crChosen), this);
        if (colour.isValid())
            SetChosenColor(vx::FromQColor(colour));
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgTabProperties::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgTabProperties::~CdlgTabProperties()
{
    delete m_ui;
}

QString CdlgTabProperties::PictureFilter()
{
    return QStringLiteral("All Picture Files(*.bmp,*.jpeg,*.jpg,*.gif,*.tiff) "
                          "(*.bmp *.jpeg *.jpg *.gif *.tif *.tiff *.png)");
}

QString CdlgTabProperties::MissingImageText(const QString& path)
{
    return QStringLiteral("The filename you have provided cannot be located, or is not a valid image file: %1.\n\n"
                          "Please try again, or click the Browse button to find the file you are looking for.")
        .arg(path);
}

void CdlgTabProperties::SetChosenColor(COLORREF colour)
{
    m_crChosen = colour;
    // a swatch of the colour as the button's picture: a style sheet colour is not
    // painted by every style
    const QSize size(40, 14);
    QPixmap swatch(size);
    swatch.fill(vx::ToQColor(colour));
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    // A one pixel outline reaches one pixel past the rectangle's width and height, so 40 by 14 is
    // drawn as 39 by 13 to keep the right and bottom edges inside the swatch.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    m_ui->c408->setIconSize(size);
    m_ui->c408->setIcon(QIcon(swatch));
}

bool CdlgTabProperties::ImageEditNamesFile() const
{
    return IsFile(m_ui->c1153->text());
}

void CdlgTabProperties::UpdateControls()
{
    m_ui->c1154->setEnabled(m_bUseImage);
    m_ui->c1153->setEnabled(m_bUseImage);
    // Without a picture OK is open; with one, the text must name an existing file.
    m_ui->c1->setEnabled(!m_bUseImage || ImageEditNamesFile());
}

void CdlgTabProperties::TakeImagePath(const QString& path)
{
    const QFileInfo info(path);
    m_strImagePath = info.absoluteFilePath();
    // Only the last suffix is split off: "plan.v2.png" gives the title "plan.v2" and the extension
    // "png".
    m_strImageTitle = info.completeBaseName();
    m_strImageExt = info.suffix();
}

void CdlgTabProperties::Browse()
{
    const QString path = vx::Ui().GetOpenFileName(QString(), QStringLiteral("*.*"), PictureFilter());
    if (!IsFile(path))
        return;
    m_bImageChosen = true;
    TakeImagePath(path);
    m_ui->c1153->setText(m_strImagePath);
    // setText emits textChanged only when the text differs, so choosing the file already shown
    // would not reach UpdateControls.
    m_ui->c1->setEnabled(true);
}

void CdlgTabProperties::accept()
{
    // the picture is checked first: a dialog kept open and then cancelled leaves the tab alone
    if (m_bUseImage) {
        const QString typed = m_ui->c1153->text();
        if (!IsFile(typed)) {
            // The file can vanish after the last change of the text, so OK may be pressed on a
            // path that no longer exists. The dialog stays open, and the next change of the text
            // or switch decides on OK again.
            m_ui->c1->setEnabled(false);
            vx::MessageBox(MissingImageText(typed), vx::MB_OK | vx::MB_ICONWARNING);
            return;
        }
        // a typed path counts as well as a browsed one
        if (QFileInfo(typed).absoluteFilePath() != m_strImagePath)
            TakeImagePath(typed);
        m_ui->c1->setEnabled(true);
    }
    m_tab.m_strName = m_ui->c1001->text();
    m_tab.m_crBackground = m_crChosen;
    QDialog::accept();
}
