/*
 * Keeps handlers and update rules per target and answers two questions about an id: run it, or
 * tell what state it shows. Both use the same lookup, so the entry that would run is also the one
 * whose rule decides the state.
 */
#include "workspace/CommandRegistry.h"

void CCommandRegistry::Add(Target target, int id, Handler handler, UpdateRule update)
{
    m_tables[target][id] = Entry{std::move(handler), std::move(update)};
    Q_EMIT tableChanged();
}

void CCommandRegistry::Remove(Target target, int id)
{
    if (m_tables[target].erase(id) != 0)
        Q_EMIT tableChanged();
}

const CCommandRegistry::Entry* CCommandRegistry::Find(int id) const
{
    for (const auto& table : m_tables) {
        const auto it = table.find(id);
        // An entry with an empty handler is passed over, so a later target can still answer the
        // id.
        if (it != table.end() && it->second.handler)
            return &it->second;
    }
    return nullptr;
}

bool CCommandRegistry::Execute(int id)
{
    const Entry* entry = Find(id);
    if (!entry)
        return false;
    // a handler may re-register commands: run a copy
    const Handler handler = entry->handler;
    handler();
    Q_EMIT commandExecuted(id);
    return true;
}

CCmdUI CCommandRegistry::Update(int id) const
{
    CCmdUI ui(id);
    const Entry* entry = Find(id);
    if (!entry) {
        ui.m_bEnabled = false;   // not built yet: never a dead button
        return ui;
    }
    if (entry->update)
        entry->update(ui);
    return ui;
}
