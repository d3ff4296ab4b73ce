// main() of a program holding several test files: the first argument names the test
// ("tst_livecanvas", or the CTest name "canvas_tst_livecanvas"); the rest go to QtTest.

#include "TestRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The helpers' names are the program's own: this file shares a translation unit with test files.
namespace {

std::map<std::string, vistrel_tests::RunFunction>& RegisteredTests()
{
    static std::map<std::string, vistrel_tests::RunFunction> tests;
    return tests;
}

std::string TestNameOfSource(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool TestNameEndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int ListRegisteredTests(const char* program)
{
    std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:\n", program);
    for (const auto& entry : RegisteredTests())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}

} // namespace

bool vistrel_tests::RegisterTest(const char* sourceFile, RunFunction run)
{
    const std::string name = TestNameOfSource(sourceFile);
    if (!RegisteredTests().emplace(name, run).second) {
        // two files of one name in one program: the second could never be run
        std::fprintf(stderr, "test %s registered twice\n", name.c_str());
        std::abort();
    }
    return true;
}

int main(int argc, char* argv[])
{
    if (argc < 2)
        return ListRegisteredTests(argv[0]);
    const std::string wanted = argv[1];
    vistrel_tests::RunFunction run = nullptr;
    const auto exact = RegisteredTests().find(wanted);
    if (exact != RegisteredTests().end()) {
        run = exact->second;
    } else {
        // the CTest name: "<area>_" before the file's name
        int matches = 0;
        for (const auto& [name, function] : RegisteredTests()) {
            if (TestNameEndsWith(wanted, "_" + name)) {
                run = function;
                ++matches;
            }
        }
        if (matches != 1)
            run = nullptr;
    }
    if (!run)
        return ListRegisteredTests(argv[0]);
    // The program's path with the test's name: the application name (settings, test
    // mode folders) is then the one the test had as a program of its own.
    std::string self = argv[0];
    const auto slash = self.find_last_of('/');
    self = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + wanted;
    std::vector<char*> args;
    args.push_back(self.data());
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return run(static_cast<int>(args.size()) - 1, args.data());
}
