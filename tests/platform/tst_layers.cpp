// The layers of src/ as src/layers.conf states them: no file includes a layer above
// its own except the listed exceptions.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One allow line of the conf. Allowed() sets used when the entry excuses an include, and Check()
// reports the entries still unset at the end, so stale exceptions can't linger.
struct Exception
{
    // Path relative to the checked root, compared as a whole; a '*' has no special meaning here.
    QString file;
    QString include;   // a trailing '*' matches every file of a folder
    bool used = false;
};

// Reads layers.conf and checks a source tree against it.
class LayerCheck
{
public:
    // Problems with the file itself are reported by Check().
    explicit LayerCheck(const QString& confText) { Parse(confText); }

    // Every violation as "file:line: text", and every exception that matched nothing.
    QStringList Check(const QString& root)
    {
        // Conf errors go in first, so a malformed line fails the check even when the tree itself
        // has no violation.
        QStringList problems = m_confErrors;
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        // Directory iteration has no guaranteed order; sorting keeps the report stable enough to
        // compare with a fixed list.
        files.sort();
        for (const QString& file : files)
            CheckFile(root, file, problems);
        // Has to follow the loop over the files, because an exception may be needed by the last
        // one. The used flags are never cleared, so they add up over calls on one object.
        for (const Exception& e : m_exceptions)
            if (!e.used)
                problems << QStringLiteral("layers.conf: exception %1 -> %2 matches no include").arg(e.file, e.include);
        return problems;
    }

private:
    // Only the first path component counts: "dialogs/links/Wizard.h" belongs to dialogs, not
    // links. A path without a slash comes back whole, so a file lying directly in the root is
    // reported as being in an unknown folder.
    static QString LayerOf(const QString& path)
    {
        return path.section(QLatin1Char('/'), 0, 0);
    }

    void Parse(const QString& text)
    {
        // Layers are ranked by their order in the text, lowest first, so moving a layer line
        // changes what may include what.
        int rank = 0;
        int lineNo = 0;
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            ++lineNo;
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (line.startsWith(QLatin1String("layer "))) {
                // Folders named on one layer line share a rank and may therefore include each
                // other.
                for (const QString& folder : line.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    m_rank.insert(folder, rank);
                ++rank;
                continue;
            }
            // The reason after the colon is required but not stored: "allow a/B.cpp -> c/D.h :"
            // doesn't match and ends up among the conf errors. Blanks are needed around the arrow
            // and before the colon.
            static const QRegularExpression allow(QStringLiteral(R"(^allow\s+(\S+)\s+->\s+(\S+)\s+:\s*(\S.*)$)"));
            const QRegularExpressionMatch m = allow.match(line);
            if (m.hasMatch())
                m_exceptions.push_back({m.captured(1), m.captured(2)});
            else
                m_confErrors << QStringLiteral("layers.conf:%1: not a layer or an exception with its reason").arg(lineNo);
        }
    }

    // Stops at the first match, so of two overlapping exceptions the later one stays unused unless
    // another include needs it.
    bool Allowed(const QString& file, const QString& include)
    {
        for (Exception& e : m_exceptions) {
            const bool match = e.include.endsWith(QLatin1Char('*')) ? include.startsWith(e.include.chopped(1))
                                                                    : include == e.include;
            if (e.file == file && match) {
                e.used = true;
                return true;
            }
        }
        return false;
    }

    void CheckFile(const QString& root, const QString& file, QStringList& problems)
    {
        const QString layer = LayerOf(file);
        // Tested before any m_rank[...] lookup: operator[] would insert a missing folder with rank
        // 0 and make it pass for the lowest layer.
        if (!m_rank.contains(layer)) {
            problems << QStringLiteral("%1: folder %2 is not a layer of layers.conf").arg(file, layer);
            return;
        }
        QFile f(root + QLatin1Char('/') + file);
        if (!f.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("%1: cannot be read").arg(file);
            return;
        }
        // Takes quoted includes that contain a slash. Angle-bracket includes and plain "Item.h"
        // style ones are skipped, as they name no folder to rank.
        static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re"));
        int lineNo = 0;
        while (!f.atEnd()) {
            ++lineNo;
            const QRegularExpressionMatch m = include.match(QString::fromUtf8(f.readLine()));
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(1);
            const QString targetLayer = LayerOf(target);
            if (!m_rank.contains(targetLayer))
                continue;   // not one of ours (a generated or system header)
            // Equal ranks pass. Allowed() must stay behind the rank test because it marks the
            // exception as used; an exception for an include that needs none is thus still
            // reported.
            if (m_rank[targetLayer] > m_rank[layer] && !Allowed(file, target))
                problems << QStringLiteral("%1:%2: includes %3 (layer %4 is above %5)")
                                .arg(file).arg(lineNo).arg(target, targetLayer, layer);
        }
    }

    // Folder to rank, a higher number being a higher layer. A folder listed twice keeps its last
    // rank.
    QMap<QString, int> m_rank;
    QList<Exception> m_exceptions;
    QStringList m_confErrors;
};

// Gives an empty string both for an unreadable file and for an empty one; the caller treats the
// two alike.
QString ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Ranks come out as platform 0, model 1, links 2, dialogs 3, workspace 4, with one exception that
// fixtureTrees() has to use up in every row.
const char* const kFixtureConf = "layer platform\n"
                                 "layer model\n"
                                 "layer links\n"
                                 "layer dialogs\n"
                                 "layer workspace\n"
                                 "allow model/Owner.cpp -> links/Thread.h : the owner starts the thread\n";

} // namespace

// Runs the same checker on the real tree and on small made-up ones; the latter show that it does
// report violations, so an empty result for the real tree means something.
class TestLayers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sourceTreeFollowsTheLayers();
    void fixtureTrees_data();
    void fixtureTrees();
};

void TestLayers::sourceTreeFollowsTheLayers()
{
    // The macro comes from the build and must expand to a string literal for QStringLiteral to
    // accept it.
    const QString root = QStringLiteral(VISTREL_SOURCE_DIR);
    const QString conf = ReadAll(root + QStringLiteral("/layers.conf"));
    QVERIFY2(!conf.isEmpty(), "src/layers.conf is missing");
    const QStringList problems = LayerCheck(conf).Check(root);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestLayers::fixtureTrees_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("problems");

    // every row adds one file to a tree that also holds model/Owner.cpp using its exception
    QTest::newRow("same and lower layers") << "links/Source.cpp"
                                           << "#include \"links/Thread.h\"\n#include \"model/Item.h\"\n#include <QString>\n"
                                           << QStringList();
    QTest::newRow("upward include") << "model/Item.cpp" << "// item\n#include \"model/Item.h\"\n#include \"links/Source.h\"\n"
                                    << QStringList{"model/Item.cpp:3: includes links/Source.h (layer links is above model)"};
    QTest::newRow("exception is per file") << "model/Other.cpp" << "#include \"links/Thread.h\"\n"
                                           << QStringList{"model/Other.cpp:1: includes links/Thread.h (layer links is above model)"};
    QTest::newRow("dialogs sit on the links") << "dialogs/links/Wizard.cpp" << "#include \"links/Source.h\"\n" << QStringList();
    // Covers the blanks allowed before and after the '#', and a target whose second folder is the
    // includer's own layer: only dialogs, the first, is ranked.
    QTest::newRow("links do not open dialogs")
        << "links/Panel.cpp" << "  #  include \"dialogs/links/Wizard.h\"\n"
        << QStringList{"links/Panel.cpp:1: includes dialogs/links/Wizard.h (layer dialogs is above links)"};
    // The empty text shows that the folder is judged from the path, before the file is opened.
    QTest::newRow("unknown folder") << "extra/Thing.cpp" << "" << QStringList{"extra/Thing.cpp: folder extra is not a layer of layers.conf"};
}

void TestLayers::fixtureTrees()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QStringList, problems);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString& name, const QString& content) {
        // QFile creates no folders, so the parent path has to exist before the open.
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
    };
    // Without this file the conf's only exception would match nothing and add a line to every
    // row's problems.
    write(QStringLiteral("model/Owner.cpp"), QStringLiteral("#include \"links/Thread.h\"\n"));
    write(file, text);
    QCOMPARE(LayerCheck(QString::fromLatin1(kFixtureConf)).Check(dir.path()), problems);
}

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
