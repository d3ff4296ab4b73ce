/*
 * Turns a delimited file into commands of a target in two stages. Reading only fills a list of
 * rows and a report of the bad ones, and the target is touched once the user has answered the
 * comma question. Each row then becomes a command that is filled in under the model lock and
 * composed afterwards.
 */
#include "links/CommandListImport.h"

#include "links/DataTargetBase.h"
#include "model/ModelLock.h"
#include "model/UDPTargetCommand.h"
#include "platform/FileException.h"
#include "platform/Logging.h"
#include "platform/UiServices.h"

namespace {

constexpr int kMinFields = 4;
constexpr int kMinValueRowFields = CommandListImport::kFirstValueField + CommandListImport::kValueColumns;
constexpr int kNameTail = 10;

// The settings every imported command gets, whatever its row says.
void ApplyImportSettings(CUDPTargetCommand& c, bool commaSeparated)
{
    c.m_bCommaSeparated = commaSeparated;
    c.m_bUsePrefix = true;
    // The external id is stored with the command but stays out of its message. Sequence aside,
    // prefix AB and text GO compose to AB,GO with commas or ABGO without, then the end character.
    c.m_bUseExternalId = false;
    c.m_bQuotePrefix = false;
    c.m_bExternalIdAsChar = false;
    c.m_bExternalIdIsInteger = true;
    c.m_nPadAfterPrefix = 0;
}

void SetValueSlots(CUDPTargetCommand& c, const QStringList& names)
{
    // Slots go by position: names Speed, blank, Alt mark slots 0 and 2 and leave slot 1 as it was.
    for (int i = 0; i < names.size() && i < CUDPTargetCommand::kElementCount; ++i) {
        if (names[i].isEmpty())
            continue;
        c.m_elements[i].m_bUsed = true;
        c.m_elements[i].m_strName = names[i];
    }
    c.CountValues();
}

} // namespace

namespace CommandListImport {

QString NameOf(const QString& text)
{
    // A text shorter than the tail is kept whole: ABC gives ...ABC, while SET POWER ON 5 gives
    // ...POWER ON 5.
    return QStringLiteral("...") + text.right(kNameTail);
}

CommandListContents Read(const QString& path, int targetKind)
{
    CommandListContents contents;
    contents.rowsRead = ReadAllRows(path, contents.report, [&](int line, const QStringList& f) {
        if (line == 1 || f.isEmpty())
            return;
        const bool values = f.size() >= 3 && f[2].isEmpty();
        // An empty third field makes a data-value row, which needs 4 + 8 = 12 fields and a UDP
        // target. So 7,AB,GO,Pump is accepted for either kind, but 7,AB,,Pump is reported as bad.
        if (f.size() < kMinFields || (values && (targetKind != TARGET_UDP || f.size() < kMinValueRowFields))) {
            contents.report.Bad(line);
            return;
        }
        CommandListRow row{f[0], f[1], f[2], f[3], {}};
        if (values)
            row.valueNames = f.mid(kFirstValueField, kValueColumns);
        contents.rows.append(row);
    });
    return contents;
}

int AddCommands(CDataTargetBase& target, const QList<CommandListRow>& rows, bool commaSeparated, bool replace)
{
    if (replace) {
        while (CUDPTargetCommand* c = target.m_commands.FirstAs<CUDPTargetCommand>())
            target.DeleteCommand(c);
    }
    for (const CommandListRow& row : rows) {
        CUDPTargetCommand* c = target.AddCommand(0, NameOf(row.text), row.text);
        {
            // in the list already: the sender may walk it
            vx::ModelLocker lock(vx::ModelLock());
            c->m_strExternalId = row.externalId;
            c->m_strDescription = row.description;
            c->m_strPrefix = row.prefix;
            c->m_nCommandType = row.text.isEmpty() ? COMMAND_VALUES : COMMAND_TEXT;
            if (row.text.isEmpty())
                SetValueSlots(*c, row.valueNames);
            ApplyImportSettings(*c, commaSeparated);
        }
        // Composed last, because the message depends on the prefix, type and settings filled in
        // above, and after the block has released the lock.
        target.BuildCommandText(*c);
        qCDebug(lcLinks, "Index: %d: COMMAND: %s, DESC: %s", c->id, qUtf8Printable(c->m_strText),
                qUtf8Printable(c->m_strDescription));
    }
    return target.GetCommandCount();
}

int ImportWithChooser(CDataTargetBase& target, bool replace)
{
    const QString path = vx::Ui().GetOpenFileName(
        QStringLiteral("Import Commands"), QStringLiteral("*.csv"),
        QStringLiteral("Data Files - CSV (*.csv);;Data Files - TXT (*.txt);;Data Files - DAT (*.dat);;All Files (*)"));
    if (path.isEmpty())
        return target.GetCommandCount();
    CommandListContents contents;
    try {
        contents = Read(path, target.Kind());
    } catch (const CFileException& e) {
        vx::MessageBox(e.Message(), vx::MB_OK | vx::MB_ICONERROR);
        return target.GetCommandCount();
    }
    if (!contents.report.Clean())
        vx::MessageBox(contents.report.Message(path), vx::MB_OK | vx::MB_ICONWARNING);
    // With replace, an empty list still goes on to the question, and answering Yes or No then
    // clears the target.
    if (contents.rows.isEmpty() && !replace)
        return target.GetCommandCount();
    const int answer = vx::MessageBox(QStringLiteral("Insert a comma as the delimiter between column values within a row?"),
                                      vx::MB_YESNOCANCEL | vx::MB_ICONQUESTION);
    if (answer == vx::IDCANCEL)
        return target.GetCommandCount();
    return AddCommands(target, contents.rows, answer == vx::IDYES, replace);
}

} // namespace CommandListImport
