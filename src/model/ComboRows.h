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

    void* SelectedItem() const { return selected >= 0 && selected < rows.size() ? rows[selected].item : nullptr; }
    template <typename T> T* Selected() const { return static_cast<T*>(SelectedItem()); }
};
