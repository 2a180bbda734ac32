/*
 * Passes the command line unchanged to zorbel::run, whose result becomes the exit status.
 */
#include "zorbel.hpp"

int main(int argc, char** argv) { return zorbel::run(argc, argv); }
