// The entry of a folder's test executable: `<executable> <test name> [Qt Test options]` runs
// that one test as if it were its own program.
#include "support/test_group.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace velmora_test_group {
namespace {

// A function-local static is built on first use, so add() also works while other sources' static
// variables are still being initialised, in whatever order they run.
std::map<std::string, Run> &registry()
{
    static std::map<std::string, Run> tests;
    return tests;
}

std::map<std::string, std::string> &elsewhere()
{
    static std::map<std::string, std::string> tests;
    return tests;
}

} // namespace

bool add(const char *name, Run run)
{
    // A name added twice keeps the later function.
    registry()[name] = run;
    // The constant result lets a call initialise a variable at namespace scope, which is a way to
    // register without touching main().
    return true;
}

bool addElsewhere(const char *name, const char *executable)
{
    elsewhere()[name] = executable;
    return true;
}

} // namespace velmora_test_group

int main(int argc, char *argv[])
{
    const auto &tests = velmora_test_group::registry();
    // Without a name this is end(), so a bare call ends in the usage text and exit code 2.
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        const auto &others = velmora_test_group::elsewhere();
        if (argc > 1) {
            // Reached only when the registry lacks the name, so a name in both maps runs here.
            const auto other = others.find(argv[1]);
            if (other != others.end()) {
                std::fprintf(stderr, "%s has an executable of its own: %s [Qt Test options]\n"
                                     "(or ctest -R '^%s$', which also starts the services it needs)\n",
                             argv[1], other->second.c_str(), argv[1]);
                return 2;
            }
            std::fprintf(stderr, "no test named %s in this folder\n", argv[1]);
        }
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto &entry : tests)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        for (const auto &entry : others)
            std::fprintf(stderr, "own executable: %s\n", entry.second.c_str());
        return 2;
    }
    // The test sees a program named after itself (its application name comes from it).
    std::string program = argv[0];
    const auto slash = program.rfind('/');
    // Keeps the folder: "out/group" with test "tst_a" becomes "out/tst_a", and plain "group"
    // becomes "tst_a".
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + test->first;
    std::vector<char *> args;
    // Points into `program`, which must stay alive and unchanged while the test runs.
    args.push_back(program.data());
    // Starts at 2 to drop the test's name: "group tst_a -v" passes on "tst_a -v".
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    // argv ends in a null pointer that argc leaves out, hence the minus one below.
    args.push_back(nullptr);
    return test->second(int(args.size()) - 1, args.data());
}
