/*
 * Passes the arguments to run_program and returns its exit status.
 */
#include "main/program.hpp"

int main(int argc, char** argv) { return ondalink::run_program(argc, argv); }
