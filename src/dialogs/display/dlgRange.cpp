/*
 * Edits the name and colour of one range in a private copy, m_range, which the caller reads after
 * OK.
 */
#include "dialogs/display/dlgRange.h"

#include "platform/Numbers.h"

#include "ui_dlgRange.h"

namespace {

// Copies field by field, id included. A field added to CRange has to be added here too, or the
// dialog's copy keeps its default.
CRange CopyOfRange(const CRange& from)
{
    CRange to;
    to.id = from.id;
    to.m_strName = from.m_strName;
    to.m_dLower = from.m_dLower;
    to.m_dUpper = from.m_dUpper;
    to.m_crColor = from.m_crColor;
    to.m_crText = from.m_crText;
    to.m_nReserved = from.m_nReserved;
    to.m_bNoLowerBound = from.m_bNoLowerBound;
    to.m_bNoUpperBound = from.m_bNoUpperBound;
    to.m_bSelected = from.m_bSelected;
    return to;
}

} // namespace

CdlgRange::CdlgRange(const CRange& range, QWidget* parent)
    : QDialog(parent), m_range(CopyOfRange(range)), m_ui(new Ui::dlgRange)
{
    m_ui->setupUi(this);
    m_ui->c408->SetColor(m_range.m_crColor);
    m_ui->c1001->setText(m_range.m_strName);
    m_ui->c1001->selectAll();
    m_ui->c1001->setFocus();
    // The colour is stored as soon as it is chosen, the name only in accept.
    connect(m_ui->c408, &CColorButton::colorChosen, this, [this](COLORREF colour) { m_range.m_crColor = colour; });
    // accept is virtual, so this connection reaches the override below.
    connect(m_ui->c1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgRange::~CdlgRange()
{
    delete m_ui;
}

void CdlgRange::accept()
{
    m_range.m_strName = m_ui->c1001->text();
    QDialog::accept();
}
