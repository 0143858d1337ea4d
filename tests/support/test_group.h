#pragma once

// The tests of one folder share an executable; each registers how it runs under its name.
namespace velmora_test_group {

using Run = int (*)(int argc, char *argv[]);

bool add(const char *name, Run run);

} // namespace velmora_test_group
