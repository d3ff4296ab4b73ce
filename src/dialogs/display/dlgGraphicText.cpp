/*
 * Edits a text graphic on member copies and shows the result in a small image. Handlers for
 * weight, line mode and face change a member and call Refresh, which brings the controls into line
 * and redraws; text, size and colour changes just redraw. The graphic itself is written in accept,
 * under the model lock, and the name goes back through the entry function.
 */
#include "dialogs/display/dlgGraphicText.h"

#include "display/Graphic.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgGraphicText.h"

#include <QPainter>

CdlgGraphicText::CdlgGraphicText(CGraphic* graphic, const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_pGraphic(graphic), m_ui(new Ui::dlgGraphicText)
{
    m_ui->setupUi(this);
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
    m_ui->c1174->setPlainText(m_strText);
    vx::BindColourField(this, m_ui->c1181, m_crText, [this] { DrawPreview(); });
    Refresh();
    connect(m_ui->c412, &QCheckBox::clicked, this, [this](bool on) {
        m_bBold = on;
        Refresh();
    });
    connect(m_ui->c1131, &QCheckBox::clicked, this, [this](bool on) {
        m_bMultiLine = on;
        Refresh();
    });
    // Redraws without Refresh, which does not touch the text box, so the cursor stays where the
    // user is typing.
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
    // The font and size boxes signal programmatic changes too. Unblocked, setting them here would
    // run their handlers, which write m_strFace and m_nSize and, for the font, call Refresh again.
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
    // Qt accepts only pixel sizes above zero, hence the floor of 1.
    font.setPixelSize(qMax(1, m_nSize));
    if (m_bBold)
        font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(vx::ToQColor(m_crText));
    // The rectangle reaches 4 pixels past the image on each side, 308 by 68 around the same
    // centre, so large text has a little more room. The preview is one line of at most 20
    // characters, even when m_bMultiLine is set.
    p.drawText(QRect(-4, -4, kPreviewWidth + 8, kPreviewHeight + 8), Qt::AlignCenter | Qt::TextSingleLine,
               m_strText.left(20));
    // Painting must end before the image is read for the pixmap.
    p.end();
    m_ui->c1182->setPixmap(QPixmap::fromImage(m_preview));
}

void CdlgGraphicText::accept()
{
    if (m_pGraphic) {
        // One lock covers all the writes, so text, face and size change together for others that
        // take it.
        vx::ModelLocker lock(vx::ModelLock());
        m_pGraphic->m_strText = m_ui->c1174->toPlainText();
        m_pGraphic->m_bBold = m_bBold;
        m_pGraphic->SetFontName(m_strFace);
        m_pGraphic->m_bMultiLine = m_bMultiLine;
        m_pGraphic->m_crText = m_crText;
        m_pGraphic->SetFontSize(m_nSize);
        // Called last, once weight, face and size are in place.
        m_pGraphic->CreateTextFont();
    }
    m_strName = m_ui->c1001->text();
    QDialog::accept();
}

bool EditGraphicTextProperties(QWidget* parent, CMainFrameCore&, CGraphic& graphic, QString& name)
{
    CdlgGraphicText dialog(&graphic, name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.m_strName;
    return true;
}
