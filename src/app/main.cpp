/*
 * Hands the command line to runApplication and returns its result as the exit code.
 */
#include "app/bootstrap.h"

int main(int argc, char **argv)
{
    return velmora::runApplication(argc, argv);
}
