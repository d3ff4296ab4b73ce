/*
 * Edits one condition action on a working copy, so that Cancel leaves the caller's action
 * untouched. The type, the repeat flag, the target and a browsed file go into the copy as they are
 * chosen, while the text edits are read in accept(), which then copies the whole back.
 * UpdateControls() derives the check marks and enabled states from the copy and the file edit, and
 * must run after a change of type, repeat flag or file. Controls are looked up by number, so an id
 * given in the constructor has to match the one used in the other methods.
 */
#include "dialogs/charts/dlgChartConditionAction.h"

#include "dialogs/display/DialogKit.h"
#include "links/DataSourceMgr.h"
#include "links/DataTargetMgr.h"
#include "platform/Logging.h"
#include "platform/Numbers.h"
#include "platform/UiServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The action is kept by reference and written in accept(), so it must outlive the dialog.
CdlgChartConditionAction::CdlgChartConditionAction(CChartConditionAction& action, CDataTargetMgr& targets,
                                                   QWidget* parent)
    : QDialog(parent), m_action(action)
{
    setWindowTitle(QStringLiteral("Condition Action Properties"));
    m_work.CopyFrom(action);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Action Name:"), vx::Named(new QLineEdit(m_work.m_strName, this), 1012));
    layout->addLayout(top);

    auto* types = new QGroupBox(QStringLiteral("Action Type"), this);
    auto* typeLayout = new QVBoxLayout(types);
    QButtonGroup* typeGroup = vx::RadioGroup(types, typeLayout, 520,
                                     {QStringLiteral("Play Sound"), QStringLiteral("Display Event Detail"),
                                      QStringLiteral("Log Event Detail"), QStringLiteral("Do System Event"),
                                      QStringLiteral("Send Command")});
    // Button ids start at 520 but types start at 1, hence 519: "Play Sound" gives 520 - 519 = 1
    // and "Send Command" 524 - 519 = 5. UpdateControls() adds the same 519 to get back to the
    // button.
    connect(typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_work.m_nType = id - 519;
        UpdateControls();
    });
    layout->addWidget(types);

    auto* sound = new QGridLayout;
    sound->addWidget(new QLabel(QStringLiteral("File name (wav):"), this), 0, 0);
    auto* file = vx::Named(new QLineEdit(m_work.m_strSoundFile, this), 1441);
    sound->addWidget(file, 0, 1);
    auto* test = vx::NamedButton(QStringLiteral("Test"), 1445, this);
    auto* browse = vx::NamedButton(QStringLiteral("Browse..."), 1444, this);
    sound->addWidget(test, 0, 2);
    sound->addWidget(browse, 0, 3);
    auto* repeat = vx::Named(new QCheckBox(QStringLiteral("Repeat Sound"), this), 1442);
    sound->addWidget(repeat, 1, 0);
    sound->addWidget(new QLabel(QStringLiteral("Delay (ms):"), this), 1, 1);
    sound->addWidget(vx::Named(new QLineEdit(QString::asprintf("%0.0f", m_work.m_dRepeatInterval), this), 1443), 1, 2);
    layout->addLayout(sound);
    // textChanged is also emitted when code sets the text, so a file set by Browse() passes
    // through here as well as a typed one.
    connect(file, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // The box shows the inverse of m_bPlayOnce. It has to be clicked, not toggled:
    // UpdateControls() sets the check mark itself, and toggled would answer that by flipping the
    // flag again.
    connect(repeat, &QCheckBox::clicked, this, [this] {
        m_work.m_bPlayOnce = !m_work.m_bPlayOnce;
        UpdateControls();
    });
    connect(browse, &QPushButton::clicked, this, &CdlgChartConditionAction::Browse);
    connect(test, &QPushButton::clicked, this, [this] {
        // The path comes from the edit, not from the working copy, so a typed file can be heard
        // before OK. It is checked again because the file may have gone since the button was
        // enabled.
        const QString path = vx::Control<QLineEdit>(*this, 1441)->text();
        if (!QFileInfo::exists(path))
            return;
        // without an output the sound would play to nobody and the button seem broken
        if (!vx::Ui().HasAudioOutput()) {
            vx::MessageBox(QStringLiteral("There is no audio output to play the sound on."),
                           vx::MB_OK | vx::MB_ICONINFORMATION);
            return;
        }
        vx::Ui().PlaySound(path);
    });

    auto* command = new QFormLayout;
    auto* target = vx::Named(new QComboBox(this), 1034);
    command->addRow(QStringLiteral("Select a Data Target:"), target);
    command->addRow(QStringLiteral("Enter command to be sent to the device:"),
                    vx::Named(new QLineEdit(m_work.m_strCommandText, this), 1029));
    layout->addLayout(command);
    m_pTarget = static_cast<CDataTargetVL*>(vx::FillComboRows(target, targets.FillTargetCombo(m_work.m_nTargetId)));
    // activated is emitted for the user's choices and not for index changes made by code. A row
    // without an object leaves the stored target id as it was.
    connect(target, &QComboBox::activated, this, [this, target](int index) {
        m_pTarget = static_cast<CDataTargetVL*>(vx::ComboObject(target, index));
        if (m_pTarget)
            m_work.m_nTargetId = m_pTarget->id;
    });
    layout->addWidget(vx::OkCancelBox(this));
    UpdateControls();
}

void CdlgChartConditionAction::UpdateControls()
{
    // Checking a button from code emits no idClicked, so this does not call back into the type
    // handler. A type without a button is passed over by the null check.
    if (QAbstractButton* b = vx::Control<QRadioButton>(*this, 519 + m_work.m_nType))
        b->setChecked(true);
    const bool sound = m_work.m_nType == CONDITION_PLAY_SOUND;
    const bool send = m_work.m_nType == CONDITION_SEND_COMMAND;
    vx::Control<QComboBox>(*this, 1034)->setEnabled(send);
    vx::Control<QLineEdit>(*this, 1029)->setEnabled(send);
    // The "Test" button, 1445, is left out of this list because it also needs a file that exists;
    // it is handled below.
    for (int id : {1441, 1442, 1443, 1444})
        vx::Control<QWidget>(*this, id)->setEnabled(sound);
    const QString file = vx::Control<QLineEdit>(*this, 1441)->text();
    vx::Control<QWidget>(*this, 1445)->setEnabled(sound && !file.isEmpty() && QFileInfo::exists(file));
    vx::Control<QCheckBox>(*this, 1442)->setChecked(!m_work.m_bPlayOnce);
}

void CdlgChartConditionAction::Browse()
{
    const QString path = vx::Ui().GetOpenFileName(QStringLiteral("Open WAV file for Action Component(WAV)"), QString(),
                                                  QStringLiteral("WAV Files(*.wav) (*.wav)"));
    // An empty path means that the file picker was cancelled.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        vx::Control<QWidget>(*this, 1445)->setEnabled(false);
        return;
    }
    vx::Trace(lcCharts, path);
    const QFileInfo info(path);
    m_work.m_strSoundFile = info.absoluteFilePath();
    // completeBaseName() runs up to the last dot and suffix() follows it, so "/snd/alarm.v2.wav"
    // gives the title "alarm.v2.wav" without its folder.
    m_work.m_strSoundTitle = QStringLiteral("%1.%2").arg(info.completeBaseName(), info.suffix());
    // The edit gets exactly the stored path, so accept() finds no difference and keeps the title
    // made here.
    vx::Control<QLineEdit>(*this, 1441)->setText(m_work.m_strSoundFile);
    UpdateControls();
}

void CdlgChartConditionAction::accept()
{
    m_work.m_strName = vx::Control<QLineEdit>(*this, 1012)->text();
    m_work.m_strCommandText = vx::Control<QLineEdit>(*this, 1029)->text();
    m_work.m_dRepeatInterval = vx::ToDouble(vx::Control<QLineEdit>(*this, 1443)->text());
    // a file typed into the edit counts as well as one browsed for
    const QString file = vx::Control<QLineEdit>(*this, 1441)->text();
    // The title is rebuilt only for a path that differs from the stored one; an emptied edit
    // clears both path and title.
    if (file != m_work.m_strSoundFile) {
        m_work.m_strSoundFile = file;
        const QFileInfo info(file);
        m_work.m_strSoundTitle = file.isEmpty() ? QString() : QStringLiteral("%1.%2").arg(info.completeBaseName(), info.suffix());
    }
    // This is the one place where the caller's action is written, and it comes before the dialog
    // closes, so the action is complete when exec() returns.
    m_action.CopyFrom(m_work);
    QDialog::accept();
}
