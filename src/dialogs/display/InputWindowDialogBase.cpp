/*
 * Common plumbing for dialogs that edit a copied settings record through drop-down lists, check
 * boxes and colour buttons. Choices run downwards: the source decides which sensors are listed,
 * and the chosen sensor decides the elements, so the lists must be filled in that order. A dialog
 * either drives the lists itself through SensorChannel or lets a CSourceChain do so and copies its
 * binding into the record. Most handlers keep raw pointers to channels, fields or chains, which
 * must therefore stay at one address while the connections exist.
 */
#include "dialogs/display/InputWindowDialogBase.h"

#include "dialogs/display/PropertyChecks.h"
#include "links/DataSourceMgr.h"
#include "links/FrameLinks.h"
#include "model/UDPSourceSensorItem.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

void* RowObject(const QComboBox* list)
{
    return vx::CurrentComboObject(list);
}

void* FillRows(QComboBox* list, const ComboRows& rows)
{
    return vx::FillComboRows(list, rows);
}

} // namespace

CInputWindowDialogBase::CInputWindowDialogBase(CUDPGauge& window, const CGaugeProperties& settings,
                                               CFrameLinks& frame, QWidget* parent)
    : QDialog(parent), m_record(settings), m_window(window), m_frame(frame)
{
}

CDataSourceVL* CInputWindowDialogBase::FillSources(QComboBox* list)
{
    // The rows carry untyped pointers, so the cast relies on the list having been filled with
    // sources.
    m_pSource = static_cast<CDataSourceVL*>(FillRows(list, m_frame.m_dataSourceMgr.FillSourceCombo(m_record.m_nSourceId)));
    return m_pSource;
}

CUDPSourceSensorItem* CInputWindowDialogBase::FillSensors(SensorChannel& channel)
{
    // Lists the sensors of m_pSource, so the source must be settled first. The result is only
    // returned: channel.chosen stays unset until the caller or SensorChosen stores it, and
    // FillElements reads it.
    return static_cast<CUDPSourceSensorItem*>(
        FillRows(channel.sensors, CDataSourceMgr::FillSensorItemCombo(m_pSource, *channel.itemId)));
}

void CInputWindowDialogBase::FillElements(SensorChannel& channel)
{
    channel.chosenElement = static_cast<CUDPSourceSensorItemElement*>(
        FillRows(channel.elements, CDataSourceMgr::FillElementCombo(channel.chosen, *channel.element)));
}

void CInputWindowDialogBase::SourceChosen(QComboBox* list, bool clearId)
{
    // With no entry chosen, a record holding source 7 goes to 0 when clearId is set and otherwise
    // keeps 7, although m_pSource is null either way.
    m_pSource = static_cast<CDataSourceVL*>(RowObject(list));
    if (m_pSource)
        m_record.m_nSourceId = m_pSource->id;
    else if (clearId)
        m_record.m_nSourceId = 0;
}

void CInputWindowDialogBase::SensorChosen(SensorChannel& channel)
{
    // Without a sensor the channel keeps its previous template and ids, and the elements are
    // refilled from that template.
    if (auto* item = static_cast<CUDPSourceSensorItem*>(RowObject(channel.sensors))) {
        channel.chosen = item;
        if (channel.extId)
            *channel.extId = item->m_nExternalId;
        *channel.itemId = item->id;
    }
    FillElements(channel);
}

bool CInputWindowDialogBase::ElementChosen(SensorChannel& channel, qint32 none, bool takeLimits)
{
    channel.chosenElement = static_cast<CUDPSourceSensorItemElement*>(RowObject(channel.elements));
    // A `none` of 0 means that the stored index is kept; -1, for example, would be written. The
    // limits are left alone in both cases.
    if (!channel.chosenElement) {
        if (none != 0)
            *channel.element = none;
        return false;
    }
    *channel.element = channel.elements->currentIndex();
    if (takeLimits) {
        m_record.m_dMin = channel.chosenElement->m_dMin;
        m_record.m_dMax = channel.chosenElement->m_dMax;
    }
    return true;
}

void CInputWindowDialogBase::ConnectChannel(SensorChannel& channel, qint32 none, bool takeLimits)
{
    // The channel is captured by address, so it must outlive the connections. currentIndexChanged
    // also reports changes made by code, unless the list's signals are blocked.
    SensorChannel* c = &channel;
    connect(channel.sensors, &QComboBox::currentIndexChanged, this, [this, c] { SensorChosen(*c); });
    connect(channel.elements, &QComboBox::currentIndexChanged, this,
            [this, c, none, takeLimits] { ElementChosen(*c, none, takeLimits); });
}

void CInputWindowDialogBase::BindCheck(QCheckBox* box, bool& flag)
{
    box->setChecked(flag);
    bool* f = &flag;
    // clicked comes from the user and not from setChecked, so the flag changes only on a real
    // click.
    connect(box, &QCheckBox::clicked, this, [f](bool on) { *f = on; });
}

void CInputWindowDialogBase::BindColour(CColorButton* button, COLORREF& field, bool automatic)
{
    button->SetColor(field);
    // The label and white are set in every case; `automatic` decides only whether the entry is
    // shown.
    button->EnableAutomatic(QStringLiteral("Automatic"), 0xFFFFFF, automatic);
    COLORREF* f = &field;
    connect(button, &CColorButton::colorChosen, this, [f](COLORREF colour) { *f = colour; });
}

void CInputWindowDialogBase::FollowChain(CSourceChain& chain)
{
    CSourceChain* c = &chain;
    // All four values are copied together, so the record never mixes the source of one binding
    // with the sensor of another.
    connect(c, &CSourceChain::changed, this, [this, c] {
        m_pSource = c->Source();
        m_record.m_nSourceId = c->SourceId();
        m_record.m_nSensorItemId = c->SensorId();
        m_record.m_nSensorExtId = c->SensorExtId();
    });
}

void CInputWindowDialogBase::FollowElement(CSourceChain& chain, QComboBox* elements, bool takeLimits,
                                           std::function<void()> after)
{
    CSourceChain* c = &chain;
    connect(elements, &QComboBox::currentIndexChanged, this, [this, c, takeLimits, after](int index) {
        // The sensor is asked for when the signal arrives, so the index is looked up in the
        // template chosen at that moment. No sensor or no such element leaves the record
        // unchanged.
        const CUDPSourceSensorItemElement* e = c->Sensor() ? c->Sensor()->Element(index) : nullptr;
        if (!e)
            return;
        m_record.m_nElement = index;
        // Without takeLimits the handler ends here, so `after` runs only when the limits were
        // taken.
        if (!takeLimits)
            return;
        m_record.m_dMin = e->m_dMin;
        m_record.m_dMax = e->m_dMax;
        if (after)
            after();
    });
}

void CInputWindowDialogBase::BindHelp(QPushButton* button, const QString& topic)
{
    // An empty topic leaves the button without a help page.
    if (!topic.isEmpty())
        vx::ConnectHelp(button, topic);
}

void CInputWindowDialogBase::BindButtons(QPushButton* ok, QPushButton* cancel)
{
    // accept() is virtual, so a derived dialog's override runs and can refuse to close.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CheckRangeBoxes(QLineEdit* minBox, QLineEdit* maxBox)
{
    // Only the boxes are read, so a failed check leaves the record as it was, and the caller
    // should stop before storing.
    if (PropertyChecks::IsValidRange(vx::ToDouble(minBox->text()), vx::ToDouble(maxBox->text())))
        return true;
    vx::MessageBox(PropertyChecks::kRangeMessage, vx::MB_OK);
    maxBox->setFocus();
    return false;
}
