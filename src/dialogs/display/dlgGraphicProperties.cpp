/*
 * Edits the colours, outline width and gradient of a shape on copies held by the dialog. The
 * constructor loads these from the graphic, the click handlers change the copies, and accept
 * writes them back under the model lock. The name takes another path: accept leaves it in
 * m_strName, and the entry function at the end hands it to its caller after OK.
 */
#include "dialogs/display/dlgGraphicProperties.h"

#include "display/Graphic.h"
#include "dialogs/display/DialogKit.h"
#include "dialogs/display/PropertyChecks.h"
#include "dialogs/display/PropertyDialogs.h"
#include "model/ModelLock.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include "ui_dlgGraphicProperties.h"

CdlgGraphicProperties::CdlgGraphicProperties(CGraphic* graphic, const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name), m_pGraphic(graphic), m_ui(new Ui::dlgGraphicProperties)
{
    m_ui->setupUi(this);
    m_ui->c1001->setText(m_strName);
    bool gradient = false;
    if (m_pGraphic) {
        m_crFill = m_pGraphic->m_crFill;
        m_crLine = m_pGraphic->m_crLine;
        // The dialog keeps the opposite sense of the graphic's flag; accept inverts it again when
        // writing.
        m_bHorizontal = !m_pGraphic->m_bGradientVertical;
        gradient = m_pGraphic->m_bAutoGradient;
        // the box offers the widths OK applies; a wider stored one shows as the widest
        m_ui->c1177->setValue(qBound(0, int(m_pGraphic->m_nLineWidth), 10));
    }
    vx::BindColourField(this, m_ui->c1175, m_crFill);
    vx::BindColourField(this, m_ui->c1176, m_crLine);
    const bool ellipse = m_pGraphic && m_pGraphic->m_nKind == GRAPHIC_ELLIPSE;
    // An ellipse shows the gradient box cleared and disabled, and accept skips its gradient flags,
    // so stored values survive.
    m_ui->c1006->setChecked(gradient && !ellipse);
    m_ui->c1006->setEnabled(!ellipse);
    ShowDirection(gradient && !ellipse);
    connect(m_ui->c1006, &QCheckBox::clicked, this, [this](bool on) {
        // Switching the gradient on takes the direction from the graphic again, dropping one
        // clicked earlier in this dialog.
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
    delete m_ui;
}

void CdlgGraphicProperties::ShowDirection(bool enabled)
{
    // The handlers listen to clicked, which setChecked does not emit, so updating the buttons here
    // cannot call back into them.
    m_ui->c520->setEnabled(enabled);
    m_ui->c521->setEnabled(enabled);
    m_ui->c520->setChecked(enabled && !m_bHorizontal);
    m_ui->c521->setChecked(enabled && m_bHorizontal);
}

void CdlgGraphicProperties::accept()
{
    if (m_pGraphic) {
        // Held to the end of the block, so other holders of this lock never meet a half-written
        // shape.
        vx::ModelLocker lock(vx::ModelLock());
        m_pGraphic->SetFillColor(m_crFill);
        m_pGraphic->SetLineColor(m_crLine);
        if (m_pGraphic->m_nKind != GRAPHIC_ELLIPSE) {
            m_pGraphic->m_bAutoGradient = m_ui->c1006->isChecked();
            m_pGraphic->m_bGradientVertical = !m_bHorizontal;
        }
        const int width = m_ui->c1177->value();
        if (PropertyChecks::IsAppliedLineWidth(width)) {
            m_pGraphic->m_nLineWidth = width;
            // Comes after the new colours and width are stored. Width 0 then turns the border off,
            // while 3 turns it on.
            m_pGraphic->RecreatePenAndBrush();
            m_pGraphic->m_bShowBorder = width != 0;
        }
    }
    m_strName = m_ui->c1001->text();
    QDialog::accept();
}

bool EditGraphicProperties(QWidget* parent, CMainFrameCore&, CGraphic& graphic, QString& name)
{
    CdlgGraphicProperties dialog(&graphic, name, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.m_strName;
    return true;
}
