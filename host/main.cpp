// The shipped executable: no options, no automation.
#include "host/run_host.h"

int main() { return cambrel::host::runHost(); }
