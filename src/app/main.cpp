/*
 * Hands the command line to SarvelApplication::run() and returns its result as the exit code.
 */
#include "SarvelApplication.h"

int main(int argc, char *argv[])
{
    return SarvelApplication::run(argc, argv);
}
