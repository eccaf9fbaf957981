#include <vector>
#include <string>

#include "cli_app.h"

int main(int argc, char** argv) { return zerkalon::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc)); }
