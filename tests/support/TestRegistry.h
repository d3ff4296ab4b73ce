#pragma once
// The test files of one area are compiled into one program, several files to a
// translation unit, so the Qt headers are parsed once per batch instead of once per
// file. This header is included ahead of every such file: QTEST_MAIN and its kin then
// register the file's test (named after the file, e.g. "tst_livecanvas") instead of
// defining main(); the program's main() (TestMain.cpp) runs the one named first on
// its command line. The body of each run is Qt's own, so the application object,
// initMain() and the source path for QFINDTESTDATA stay as a program of its own had them.

#include <QTest>

namespace vistrel_tests {

using RunFunction = int (*)(int argc, char* argv[]);

// Called from static initialisers; sourceFile is the file's __FILE__.
bool RegisterTest(const char* sourceFile, RunFunction run);

} // namespace vistrel_tests

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    static int vistrelRunTest_##TestObject(int argc, char* argv[])                                                     \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] static const bool vistrelTestRegistered_##TestObject =                                            \
        vistrel_tests::RegisterTest(__FILE__, &vistrelRunTest_##TestObject);
