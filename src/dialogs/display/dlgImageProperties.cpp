/*
 * Lets the user type or browse to a picture file and returns its path, title and extension. There
 * are two gates: while typing, OK depends on the length of the text alone, and accept then
 * requires an existing file. The four string members carry the result to the entry function, which
 * copies them out after OK and leaves the graphic alone.
 */
#include "dialogs/display/dlgImageProperties.h"

#include "display/Graphic.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgImageProperties.h"

#include <QFileInfo>

namespace {

// Empty paths and folders fail; the content is not examined, so an existing file of another type
// passes.
bool IsExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

CdlgImageProperties::CdlgImageProperties(const QString& path, const QString& title, const QString& extension,
                                         const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_strPath(path), m_strTitle(title), m_strExtension(extension),
      m_ui(new Ui::dlgImageProperties)
{
    m_ui->setupUi(this);
    m_ui->c1->setEnabled(IsExistingFile(m_strPath));
    m_ui->c1001->setText(m_strName);
    m_ui->c1153->setText(m_strPath);
    // textEdited reports typing but not setText, so a browsed path is not put through the length
    // rule. Typing "a.png" (5 characters) disables OK, "ab.png" enables it.
    connect(m_ui->c1153, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_ui->c1->setEnabled(PropertyChecks::IsImagePathLongEnough(text)); });
    connect(m_ui->c1154, &QPushButton::clicked, this, [this] {
        const QString path = vx::Ui().GetOpenFileName(
            QString(), QStringLiteral("*.*"),
            QStringLiteral("All Picture Files(*.png, *.bmp,*.jpeg,*.jpg,*.gif,*.tiff) (*.png *.bmp *.jpeg *.jpg *.gif "
                           "*.tiff);;All Files (*)"));
        // An empty or missing choice leaves the previous picture and the text box as they were.
        if (!IsExistingFile(path))
            return;
        m_strPath = path;
        PropertyChecks::SplitImagePath(path, m_strTitle, m_strExtension);
        m_ui->c1153->setText(path);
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
    // Checked before a member is written, so a refusal keeps the old result and the dialog open.
    // OK stays disabled until the user types a long enough path or browses to a file.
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

bool EditImageProperties(QWidget* parent, CMainFrameCore&, CGraphic&, PictureChoice& picture, QString& name)
{
    CdlgImageProperties dialog(picture.path, picture.name, picture.extension, name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    picture.path = dialog.m_strPath;
    picture.name = dialog.m_strTitle;
    picture.extension = dialog.m_strExtension;
    // Holds because accept lets the dialog end in OK only for a file it has just found.
    picture.exists = true;
    name = dialog.m_strName;
    return true;
}
