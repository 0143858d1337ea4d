#pragma once

// The tests of one folder share an executable; each registers how it runs under its name.
namespace velmora_test_group {

using Run = int (*)(int argc, char *argv[]);

bool add(const char *name, Run run);

// A test of the same folder that has an executable of its own (several sources, its own main):
// asked for it, the group says where it is instead of only printing its usage.
bool addElsewhere(const char *name, const char *executable);

} // namespace velmora_test_group
