#pragma once
// What the property dialogs of the input windows share: the settings record taken
// from the window, the source list and the sensor channels' lists. Each dialog
// edits the record (and, for the stack, pending renames and row edits); nothing
// reaches the window or the templates before OK, so Cancel leaves them exactly as
// they were. Their entries are those of PropertyDialogs.h; the caller applies the
// record.

#include "display/GaugeProperties.h"
#include "dialogs/display/DialogKit.h"
#include "model/ComboRows.h"

#include <QDialog>
#include <QString>
#include <functional>

class CDataSourceVL;
class CFrameLinks;
class CUDPSourceSensorItem;
class CUDPSourceSensorItemElement;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// One sensor channel of a dialog: its two lists, the record fields they fill and
// the template and element chosen in them.
struct SensorChannel
{
    QComboBox* sensors = nullptr;
    QComboBox* elements = nullptr;
    qint32* extId = nullptr;   // null: the channel keeps no external id
    qint32* itemId = nullptr;
    qint32* element = nullptr;
    CUDPSourceSensorItem* chosen = nullptr;
    CUDPSourceSensorItemElement* chosenElement = nullptr;
};

// What every input-window dialog shares: the record, the window, the source
// registry, the source list and the channels' lists.
class CInputWindowDialogBase : public QDialog
{
    Q_OBJECT
public:
    // The record starts as `settings` (the caller fills it from the window).
    CInputWindowDialogBase(CUDPGauge& window, const CGaugeProperties& settings, CFrameLinks& frame, QWidget* parent);

    CGaugeProperties m_record;

protected:
    // Fills the source list, choosing the record's source; the chosen entry.
    CDataSourceVL* FillSources(QComboBox* list);
    // The channel's sensors of the chosen source, its id chosen; the template chosen.
    CUDPSourceSensorItem* FillSensors(SensorChannel& channel);
    // The chosen template's elements, the channel's element chosen.
    void FillElements(SensorChannel& channel);
    // A source chosen in the list: the entry and the record's source id (0 with none
    // when clearId).
    void SourceChosen(QComboBox* list, bool clearId);
    // A sensor chosen: with one, the channel takes it and its ids; the elements refill.
    void SensorChosen(SensorChannel& channel);
    // An element chosen: the channel's index (or `none` with no choice). With
    // takeLimits the record takes the element's minimum and maximum.
    bool ElementChosen(SensorChannel& channel, qint32 none, bool takeLimits);
    // Connects the channel's two lists to SensorChosen and ElementChosen.
    void ConnectChannel(SensorChannel& channel, qint32 none, bool takeLimits);
    // A check box that stores into the record's flag when clicked.
    void BindCheck(QCheckBox* box, bool& flag);
    // A colour button showing the field and storing into it when a colour is picked.
    void BindColour(CColorButton* button, COLORREF& field, bool automatic);
    // The record takes the chain's binding whenever it changes.
    void FollowChain(CSourceChain& chain);
    // An element chosen in the chain's element list: the record's index and, with
    // takeLimits, the element's minimum and maximum; then `after`.
    void FollowElement(CSourceChain& chain, QComboBox* elements, bool takeLimits, std::function<void()> after = {});
    void BindHelp(QPushButton* button, const QString& topic);
    void BindButtons(QPushButton* ok, QPushButton* cancel);

    CUDPGauge& m_window;
    CFrameLinks& m_frame;
    CDataSourceVL* m_pSource = nullptr;
    bool m_bFilling = false;   // lists being filled by code, not chosen by the user
};

// The range boxes, read before anything is stored: false (with the message and the
// focus on the maximum box) when the minimum is not below the maximum.
bool CheckRangeBoxes(QLineEdit* minBox, QLineEdit* maxBox);

// Shows the dialog; on OK the caller's record takes the dialog's.
template <typename Dialog> bool ConfirmInputWindowDialog(Dialog& dialog, CGaugeProperties& settings)
{
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.m_record;
    return true;
}
