#pragma once
// The rows a registry offers for a drop-down list: each row's text and the object
// it stands for, and which row is chosen. The user interface puts them into its
// combo box (workspace/ComboFill.h).

#include <QList>
#include <QString>

struct ComboRow
{
    QString text;
    void* item = nullptr;
};

struct ComboRows
{
    QList<ComboRow> rows;
    int selected = -1;   // -1: no row chosen

    // Appends a row; the first chosen row becomes the selected one.
    void Add(const QString& text, void* item, bool chosen)
    {
        if (chosen && selected < 0)
            selected = int(rows.size());
        rows.append(ComboRow{text, item});
    }
    void* SelectedItem() const { return selected >= 0 && selected < rows.size() ? rows[selected].item : nullptr; }
    template <typename T> T* Selected() const { return static_cast<T*>(SelectedItem()); }
};
