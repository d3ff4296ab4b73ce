/*
 * Edits a copy of one command value that is either typed in or taken from an output window. The
 * copy's m_nSourceWindowId tells which: 0 means a typed number, anything else is a window id.
 * Picking a window in the list writes its id at once, while the radio buttons only enable or
 * disable widgets until accept settles the choice. Both m_fValue and m_dValue are set there, so
 * they describe the same number.
 */
#include "dialogs/links/dlgCommandElement.h"

#include "display/OutputWindow.h"
#include "model/System.h"
#include "platform/Numbers.h"

#include "ui_dlgCommandElement.h"

#include <QSignalBlocker>

CdlgCommandElement::CdlgCommandElement(const CUDPTargetCommandElement& element, int slot, CSystem* system,
                                       QWidget* parent)
    : QDialog(parent), m_nSlot(slot), m_pSystem(system), m_ui(new Ui::dlgCommandElement)
{
    m_ui->setupUi(this);
    m_element.CopyFrom(element);
    m_element.m_nBytePos = element.m_nBytePos;

    const bool fromSource = m_element.m_nSourceWindowId != 0;
    if (fromSource) {
        // The window's present value replaces the stored one for display; if the window is not
        // found, the stored value is shown.
        if (const COutputWindow* window = FindWindow(m_element.m_nSourceWindowId))
            m_element.m_fValue = float(window->m_dValue);
    }
    (fromSource ? m_ui->c521 : m_ui->c520)->setChecked(true);
    EnableFor(fromSource);
    // Two decimals are shown, so 1.23456 appears as 1.23, and accept reads a static value back
    // from this text.
    m_ui->c1116->setText(QString::asprintf("%0.2f", double(m_element.m_fValue)));
    m_ui->c1001->setText(m_element.m_strName);
    FillWindows();
    m_ui->c1001->setFocus();

    connect(m_ui->c520, &QRadioButton::clicked, this, [this] { EnableFor(false); });
    connect(m_ui->c521, &QRadioButton::clicked, this, [this] { EnableFor(true); });
    connect(m_ui->c1122, &QComboBox::currentIndexChanged, this, [this](int index) {
        // With no current item the index is -1 and the data is empty, which gives a null pointer
        // here.
        const auto* window = static_cast<COutputWindow*>(m_ui->c1122->itemData(index).value<void*>());
        if (!window)
            return;
        m_element.m_bUsed = true;
        m_element.m_nSourceWindowId = window->id;
        if (m_ui->c1001->text().isEmpty())
            m_ui->c1001->setText(window->m_strName);
    });
    connect(m_ui->c1, &QPushButton::clicked, this, &CdlgCommandElement::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &QDialog::reject);
}

CdlgCommandElement::~CdlgCommandElement()
{
    delete m_ui;
}

COutputWindow* CdlgCommandElement::FindWindow(qint32 id) const
{
    return m_pSystem && id > 0 ? m_pSystem->m_listOutputWindows.FindAs<COutputWindow>(id) : nullptr;
}

void CdlgCommandElement::FillWindows()
{
    // An empty combo box makes its first added item current by itself. Blocking signals keeps that
    // from reaching a connected index handler, which would bind the element to that window.
    const QSignalBlocker quiet(m_ui->c1122);
    m_ui->c1122->clear();
    if (!m_pSystem)
        return;
    for (COutputWindow* window : m_pSystem->m_listOutputWindows.Items<COutputWindow>()) {
        const bool current = window->id == m_element.m_nSourceWindowId;
        // a window already feeding a command value is offered only to the value it feeds
        if (window->m_nCommandValueLink != 0 && !current)
            continue;
        // The item holds a bare pointer, so the window must exist for as long as it can be picked
        // here.
        m_ui->c1122->addItem(QString::asprintf("ID: %d ", window->id) + window->m_strName,
                             QVariant::fromValue(static_cast<void*>(window)));
        if (current)
            m_ui->c1122->setCurrentIndex(m_ui->c1122->count() - 1);
    }
    // Clears the automatic selection, so no window looks chosen and picking even the first one
    // counts as a change.
    if (m_element.m_nSourceWindowId == 0)
        m_ui->c1122->setCurrentIndex(-1);
}

void CdlgCommandElement::EnableFor(bool fromSource)
{
    m_ui->c1122->setEnabled(fromSource);
    m_ui->c1116->setEnabled(!fromSource);
}

void CdlgCommandElement::accept()
{
    m_element.m_strName = m_ui->c1001->text();
    // "Static Value" means the typed number: a window chosen before lets go
    if (m_ui->c520->isChecked())
        m_element.m_nSourceWindowId = 0;
    // The window is looked up again, so the value is the one it has at OK. If it is gone, both
    // fields get kMissingWindowValue and the id stays in the element.
    if (m_element.m_nSourceWindowId != 0) {
        if (const COutputWindow* window = FindWindow(m_element.m_nSourceWindowId)) {
            m_element.m_dValue = window->m_dValue;
            m_element.m_fValue = float(window->m_dValue);
        } else {
            m_element.m_fValue = kMissingWindowValue;
            m_element.m_dValue = double(kMissingWindowValue);
        }
    } else {
        const double value = vx::ToDouble(m_ui->c1116->text());
        m_element.m_fValue = float(value);
        m_element.m_dValue = value;
    }
    QDialog::accept();
}
