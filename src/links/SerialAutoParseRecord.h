#pragma once
// The auto-parse results of a serial port's terminal: type names, one entry per
// value column with its colour, the layout of the results table. Nothing opens the
// results area and nothing fills the record yet.

#include "platform/Color.h"

#include <QString>
#include <QStringList>
#include <mutex>

struct SerialAutoParseRecord
{
    static constexpr int kEntryCount = 100;
    static constexpr int kColumnCount = 5;

    struct Entry
    {
        QString m_strName;
        COLORREF m_color = 0;
    };

    SerialAutoParseRecord();

    QStringList m_typeNames;            // "float", "int", "uint", "bool", "", "str"
    Entry m_entries[kEntryCount];       // entry i named "i", random colour
    int m_columnWidths[kColumnCount] = {36, 80, 44, 64, 16};
    COLORREF m_colorText = vx::Rgb(255, 255, 255);
    COLORREF m_colorBack = vx::Rgb(83, 98, 103);
    COLORREF m_colorGrid = vx::Rgb(119, 136, 153);
    int m_nMessages = 0;
    int m_nValues = 0;
    bool m_bOpen = false;
    bool m_bValid = false;
    std::mutex m_lock;
};
