/*
 * Passes every argument but the program name to RunService and returns its exit code.
 */
#include <string>
#include <vector>

#include "service/service_process.h"

int main(int argc, char** argv) { return service::RunService(std::vector<std::string>(argv + 1, argv + argc)); }
