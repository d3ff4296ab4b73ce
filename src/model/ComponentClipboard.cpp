#include "model/ComponentClipboard.h"

CComponentClipboard::~CComponentClipboard()
{
    Clear();
}

void CComponentClipboard::Clear()
{
    m_inputWindows.DeleteAll();
    m_outputWindows.DeleteAll();
    m_charts.DeleteAll();
    m_graphics.DeleteAll();
}

bool CComponentClipboard::IsEmpty() const
{
    return m_inputWindows.IsEmpty() && m_charts.IsEmpty() && m_outputWindows.IsEmpty() && m_graphics.IsEmpty();
}
