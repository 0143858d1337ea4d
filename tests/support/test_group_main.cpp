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

std::map<std::string, Run> &registry()
{
    static std::map<std::string, Run> tests;
    return tests;
}

} // namespace

bool add(const char *name, Run run)
{
    registry()[name] = run;
    return true;
}

} // namespace velmora_test_group

int main(int argc, char *argv[])
{
    const auto &tests = velmora_test_group::registry();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto &entry : tests)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The test sees a program named after itself (its application name comes from it).
    std::string program = argv[0];
    const auto slash = program.rfind('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + test->first;
    std::vector<char *> args;
    args.push_back(program.data());
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return test->second(int(args.size()) - 1, args.data());
}
