#include "main/window_shell.hpp"

int main() { return ondalink::run_window_shell(); }
