/*
 * Hands out one constant table of the updater's functions, filled by position in the struct's
 * member order.
 */
#include "host/updater/updater_functions.h"

namespace cambrel::updater {

const UpdaterFunctions& linkedUpdater() {
  static constexpr UpdaterFunctions table{&checkForUpdate, &downloadUpdate, &prepareInstaller, &installCommand,
                                          &currentTarget};
  return table;
}

}  // namespace cambrel::updater
