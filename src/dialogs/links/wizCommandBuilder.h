#pragma once
// The command builder: seven pages that define one command of a target, under a
// live preview of the message the target would send. It edits a working copy of
// the command; the opener (CMainFrameCore::AddTargetCommand, ApplyTargetCommand)
// decides what becomes of it after Finish.
//
// Every paint of the preview composes the working copy through the target's
// registry entry, so the preview shows the target's own bytes and each paint
// advances the target's sequence number.

#include "dialogs/links/WizardFrame.h"
#include "platform/Color.h"

class CDataTargetVL;
class CSystem;
class CUDPTargetCommand;
class QPainter;

namespace Ui {
class CommandIntroPage;
class CommandStructurePage;
class CommandPrefixPage;
class CommandExtIdPage;
class CommandSeqNumPage;
class CommandValuesPage;
class CommandEndPage;
} // namespace Ui

class CWizCommandBuilder : public CWizardFrame
{
    Q_OBJECT
public:
    // Page indexes, in the order the pages are added.
    enum Page : int {
        PAGE_INTRO = 0,
        PAGE_STRUCTURE = 1,
        PAGE_PREFIX = 2,
        PAGE_EXTERNAL_ID = 3,
        PAGE_SEQUENCE = 4,
        PAGE_VALUES = 5,
        PAGE_END = 6,
        PAGE_COUNT = 7,
    };
    // Preview geometry and colours (0x00BBGGRR).
    static constexpr int kBandHeight = 24;
    static constexpr int kBoxHeight = 60;
    static constexpr int kCellWidth = 18;
    static constexpr int kCellsLeft = 46;
    static constexpr int kMaxValues = 8;
    static constexpr COLORREF kBandColor = 0xEAEAEA;
    static constexpr COLORREF kHighlightA = 0x99FFFF;
    static constexpr COLORREF kHighlightB = 0x66FFFF;
    // The rows of the byte table, from the top of the box.
    static constexpr int kCharRowTop = 16;
    static constexpr int kAsciiRowTop = 34;
    static constexpr int kPosRowTop = 46;

    static QString PageCaption(int page);

    // The opener passes the caption "Command Builder".
    explicit CWizCommandBuilder(const QString& caption, QWidget* parent = nullptr, int firstPage = PAGE_INTRO);
    ~CWizCommandBuilder() override;

    // The working command and the target's registry entry (null: the preview shows the
    // command as last composed and Test sends nothing); system supplies the output
    // windows a value may come from. Called before the sheet is shown.
    void SetCommand(CUDPTargetCommand* command, CDataTargetVL* entry, CSystem* system = nullptr);

    int PageIndex() const { return m_nPage - 1; }
    void ShowPage(int index) override;
    // The preview widget (band, caption and message), repainted after every change.
    QWidget* Preview() const { return m_pPreview; }
    // Composes the working command and draws the band and preview across the width;
    // highlightStart -1: no highlight.
    void DrawPreview(QPainter& painter, int width, int highlightStart, int highlightLength);

    // The value page's list line of slot n of the command.
    static QString ValueLine(const CUDPTargetCommand& command, int n);

protected:
    void OnBack() override;
    void OnNext() override;
    void OnFinish() override;

private:
    void BuildPages();
    void ConnectStructure();
    void ConnectPrefix();
    void ConnectExternalId();
    void ConnectSequence();
    void ConnectValues();
    void ConnectEnd();
    void RefreshPage();
    void RefreshStructure();
    void RefreshPrefix();
    void RefreshExternalId();
    void RefreshSequence();
    void RefreshValues();
    void ActivateEnd();
    void Redraw();
    void OnValueSelected();
    void AddValue();
    void EditValue();
    void DeleteValue();
    void Test();

    CUDPTargetCommand* m_pCommand = nullptr;
    CDataTargetVL* m_pEntry = nullptr;
    CSystem* m_pSystem = nullptr;
    QWidget* m_pPreview = nullptr;
    Ui::CommandIntroPage* m_intro;
    Ui::CommandStructurePage* m_structure;
    Ui::CommandPrefixPage* m_prefix;
    Ui::CommandExtIdPage* m_extId;
    Ui::CommandSeqNumPage* m_sequence;
    Ui::CommandValuesPage* m_values;
    Ui::CommandEndPage* m_end;
};
