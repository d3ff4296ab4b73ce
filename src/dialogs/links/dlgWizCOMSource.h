#pragma once
// The COM source wizard: the serial device and its line settings on the first
// step, the message format on the second, a closing text on the last. It edits a
// copy of the settings; after Finish the main frame opens the port with them.

#include "document/LifecycleSettings.h"
#include "dialogs/links/WizardFrame.h"

class CNodeList;
class CSerialPortInfo;
class QSpinBox;

namespace Ui {
class ComPortPage;
class ComFormatPage;
} // namespace Ui

class CdlgWizCOMSourceBase : public CWizardFrame
{
    Q_OBJECT
public:
    // The records are the machine's serial ports as last enumerated (the caller
    // rebuilds them just before); the wizard only reads them. Besides a listed port
    // the user may type any device path (a pseudo-terminal, a /dev/serial/by-id
    // link, a device the enumeration misses); Finish checks that it opens.
    CdlgWizCOMSourceBase(const SerialSourceSettings& settings, const CNodeList& records, QWidget* parent = nullptr);
    ~CdlgWizCOMSourceBase() override;

    const SerialSourceSettings& Settings() const { return m_settings; }
    // The chosen port's number; 0 until one is chosen. A typed device that is not
    // listed gets the number after the listed ones.
    int ChosenPort() const { return m_nChosenPort; }

    // Steps 1, 2 and 5 are the ones shown.
    void GoToStep(int step);
    void ShowPage(int n) override { GoToStep(n); }
    int CurrentStep() const { return m_nStep; }

protected:
    void OnBack() override;
    void OnNext() override;
    void OnFinish() override;

private:
    void FillPortStep();
    void RefreshFormatStep();
    void ChoosePort(int row);
    // The device path field was edited: the list follows it.
    void TypePath(const QString& text);
    bool HasDevice() const { return !m_settings.devicePath.isEmpty(); }
    // The listed record of the device, or null.
    const CSerialPortInfo* RecordOf(const QString& path) const;
    // Empty when the device may be used, else what to tell the user.
    QString CheckDevice() const;
    // A read-only counter changed only by its arrows; a step out of lo..hi is undone.
    void BindCounter(QSpinBox* box, int* field, int (*low)(const SerialSourceSettings&), int high);

    SerialSourceSettings m_settings;
    QString m_strOwnPath;   // the device the edited source has open already (empty for a new one)
    QList<const CSerialPortInfo*> m_records;
    int m_nChosenPort = 0;
    int m_nStep = 1;
    bool m_bRefreshing = false;
    Ui::ComPortPage* m_page1;
    Ui::ComFormatPage* m_page2;
};
