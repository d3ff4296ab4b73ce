#pragma once
// Command routing of the frame: one table per command target (the active view, the
// document, the main frame, the application), looked up in that order. A command id
// with no handler in any table shows disabled; one with a handler and no update rule
// shows enabled.

#include <QObject>
#include <functional>
#include <map>

// What an update rule says about one element: enabled or not, checked or not.
class CCmdUI
{
public:
    explicit CCmdUI(int id) : m_nID(id) {}
    void Enable(bool enabled = true) { m_bEnabled = enabled; }
    void SetCheck(bool checked = true)
    {
        m_bChecked = checked;
        m_bCheckSet = true;
    }

    int m_nID;
    bool m_bEnabled = true;
    bool m_bChecked = false;
    bool m_bCheckSet = false;   // the rule said something about the check
};

class CCommandRegistry : public QObject
{
    Q_OBJECT
public:
    // The routing order: the first target with a handler wins.
    enum Target { View, Document, Frame, Application, TargetCount };
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CCmdUI&)>;

    explicit CCommandRegistry(QObject* parent = nullptr) : QObject(parent) {}

    void Add(Target target, int id, Handler handler, UpdateRule update = {});
    void Remove(Target target, int id);
    bool HasHandler(int id) const { return Find(id) != nullptr; }
    // Runs the handler of the first target that has one; false when none has.
    bool Execute(int id);
    // The state an element of the id shows now.
    CCmdUI Update(int id) const;

Q_SIGNALS:
    // A handler ran (the frame then runs its update pass).
    void commandExecuted(int id);
    // A handler came or went: what the elements show may have changed.
    void tableChanged();

private:
    struct Entry
    {
        Handler handler;
        UpdateRule update;
    };
    const Entry* Find(int id) const;

    std::map<int, Entry> m_tables[TargetCount];
};
