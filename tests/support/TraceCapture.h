#pragma once
// Collects the fixed diagnostic texts of one logging category ("vistrel.links")
// while it lives: the category is switched on and the texts are kept instead of
// printed. One at a time; any thread may trace.

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

class TraceCapture
{
public:
    explicit TraceCapture(const char* category = "vistrel.links") : m_category(category)
    {
        s_instance = this;
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(category)));
        m_previous = qInstallMessageHandler(&TraceCapture::Handler);
    }
    ~TraceCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        s_instance = nullptr;
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    QStringList Lines() const
    {
        QMutexLocker lock(&m_lock);
        return m_lines;
    }
    bool Has(const QString& line) const { return Lines().contains(line); }
    int Count(const QString& line) const { return int(Lines().count(line)); }
    void Clear()
    {
        QMutexLocker lock(&m_lock);
        m_lines.clear();
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        TraceCapture* self = s_instance;
        if (self && context.category && self->m_category == context.category) {
            QMutexLocker lock(&self->m_lock);
            self->m_lines << text;
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, text);
    }

    inline static TraceCapture* s_instance = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_lines;
};
